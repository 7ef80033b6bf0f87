// The process-wide test environment set up by the gtest mains
// kvzelmo_qtest_main_xvfb and kvzelmo_qtest_main_xorg.
#pragma once

#include "xserver.h"

#include <QString>
#include <gtest/gtest.h>

namespace kvtest {

// The private X server the main started (DISPLAY points at it), or null.
XServer* CurrentXServer();

// Why the Xorg dummy server is not running ("" when it is).
QString XorgUnavailableReason();

// True when the current server is the multi-monitor Xorg dummy.
bool HaveXorg();

// Points XDG_RUNTIME_DIR at a private 0700 directory that lives until exit.
void UsePrivateRuntimeDir();

// The body of both mains: starts the server of the given kind (Xorg falls
// back to Xvfb, so widget tests still run), creates the QApplication, runs
// all tests and tears everything down.
// `extraXorgConfig` is appended to the Xorg dummy's configuration.
int RunQtTests(int argc, char** argv, XServer::Kind kind, const QString& extraXorgConfig = QString());

}  // namespace kvtest

// Skips the current test, with the reason, unless the Xorg dummy runs.
#define KVTEST_REQUIRE_XORG()                                                                   \
    do {                                                                                        \
        if (!::kvtest::HaveXorg())                                                              \
            GTEST_SKIP() << "needs Xorg with the dummy driver: "                                \
                         << ::kvtest::XorgUnavailableReason().toStdString();                    \
    } while (0)
