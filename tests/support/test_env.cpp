#include "test_env.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#ifdef KVZELMO_TESTS_UNDER_QEMU
#include <dlfcn.h>
#endif

namespace kvtest {
namespace {

XServer* gServer = nullptr;
QString gXorgWhy;

}  // namespace

XServer* CurrentXServer() { return gServer; }

QString XorgUnavailableReason() { return gXorgWhy; }

bool HaveXorg() { return gServer && gServer->kind() == XServer::Kind::XorgDummy; }

void UsePrivateRuntimeDir() {
    // QTemporaryDir creates the directory with mode 0700, as Qt expects.
    static QTemporaryDir dir;
    if (dir.isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

int RunQtTests(int argc, char** argv, XServer::Kind kind, const QString& extraXorgConfig) {
    testing::InitGoogleTest(&argc, argv);
    // Listing (as ctest's discovery does) needs no server.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
#ifdef KVZELMO_TESTS_UNDER_QEMU
    // Without the shim every QProcess start fails under qemu, and a failed
    // start can end in SIGKILL to pid -1 (tests/qemu/pidfd_probe_shim.c).
    if (!dlsym(RTLD_DEFAULT, "kvzelmo_qemu_shim_loaded")) {
        std::fprintf(stderr, "[kvtest] refusing to run under emulation without the qemu shim: "
                             "start this test through qemu/run-arm64 in the build directory\n");
        return 2;
    }
#endif

    UsePrivateRuntimeDir();
    std::unique_ptr<XServer> server;
    QString why;
    if (kind == XServer::Kind::XorgDummy) {
        server = XServer::StartXorgDummy(&why, extraXorgConfig);
        if (!server) {
            gXorgWhy = why.isEmpty() ? QStringLiteral("unknown reason") : why;
            std::fprintf(stderr, "[kvtest] Xorg dummy unavailable (%s); tests that need it skip\n",
                         qPrintable(gXorgWhy));
            kind = XServer::Kind::Xvfb;
        }
    }
    if (!server) server = XServer::StartXvfb(&why);
    if (!server) {
        std::fprintf(stderr, "[kvtest] cannot start an X server: %s\n", qPrintable(why));
        return 1;
    }
    // Never touch the desktop the tests were started from.
    qputenv("DISPLAY", server->display().toLocal8Bit());
    gServer = server.get();
    std::fprintf(stderr, "[kvtest] %s on %s\n",
                 server->kind() == XServer::Kind::XorgDummy ? "Xorg dummy" : "Xvfb",
                 qPrintable(server->display()));

    int rc = 1;
    {
        // As the program has it: icons take their 2x pictures when a test
        // runs at a scale (QT_SCALE_FACTOR); nothing changes at 100 %.
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    gServer = nullptr;
    return rc;
}

}  // namespace kvtest
