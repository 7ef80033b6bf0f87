// gtest main for multi-monitor tests: one private Xorg dummy server for the
// whole binary (Xvfb when Xorg cannot start; KVTEST_REQUIRE_XORG skips then).
#include "test_env.h"

int main(int argc, char** argv) { return kvtest::RunQtTests(argc, argv, kvtest::XServer::Kind::XorgDummy); }
