// gtest main for widget tests: one private Xvfb for the whole binary.
#include "test_env.h"

int main(int argc, char** argv) { return kvtest::RunQtTests(argc, argv, kvtest::XServer::Kind::Xvfb); }
