// Calls to a desktop that does not answer: each ends within its own bound
// and says what happened (time-out, stop), whatever the peer does.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "display/gnome_display_backend.h"
#include "display/wayland_globals.h"

// Owns Mutter's name and takes every call, but never answers one.
class SilentDisplayConfig : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.DisplayConfig")

public slots:
    // Marking the reply delayed stops Qt D-Bus from sending its automatic empty reply, and nothing
    // replies later, so a caller of GetCurrentState waits until its own time-out or stop flag ends
    // the call.
    void GetCurrentState(const QDBusMessage& message) { message.setDelayedReply(true); }
};

namespace {

// Far above every bound asked for below, far below the old five seconds a call.
constexpr qint64 kPromptlyMs = 3000;

// A dbus-daemon of the test's own, listening on a socket inside a temporary directory, so the
// backend under test talks only to the silent owner below.
class PrivateBus {
public:
    PrivateBus() {
        address = "unix:path=" + dir.filePath("bus");
        daemon.start("dbus-daemon", {"--session", "--nofork", "--address=" + address});
        QElapsedTimer clock;
        clock.start();
        // Polls every 10 ms until the socket file appears, ten seconds pass, or the daemon has
        // exited; a missing dbus-daemon ends the wait at once and up() then reports false.
        while (!QFile::exists(dir.filePath("bus")) && clock.elapsed() < 10000 && daemon.state() != QProcess::NotRunning)
            QThread::msleep(10);
    }
    // The daemon is stopped in the destructor body, before the members are destroyed in reverse
    // order, so it is gone before the temporary directory holding its socket is removed.
    ~PrivateBus() {
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    // Readiness is judged by the socket file, not by the process state, since a running daemon may
    // not be listening yet.
    bool up() const { return QFile::exists(dir.filePath("bus")); }

    QTemporaryDir dir;
    QString address;
    QProcess daemon;
};

struct SilentCase {
    const char* what;
    // Set before the call, so the call must see the flag and give up instead of waiting.
    bool stopFirst;  // the program is closing down
    bool list;       // list instead of turn
    // The result kind each case expects.
    DisplayCallResult::Kind kind;
};

TEST(SilentMutter, EachCallEndsInItsBoundAndSaysWhy) {
    PrivateBus bus;
    if (!bus.up())
        GTEST_SKIP() << "dbus-daemon unavailable";
    // A separate named connection owns Mutter's name; each backend below opens its own connection
    // to the same bus address.
    QDBusConnection owner = QDBusConnection::connectToBus(bus.address, "silent-owner");
    ASSERT_TRUE(owner.registerService("org.gnome.Mutter.DisplayConfig"));
    SilentDisplayConfig silent;
    ASSERT_TRUE(owner.registerObject("/org/gnome/Mutter/DisplayConfig", &silent, QDBusConnection::ExportAllSlots));

    const SilentCase cases[] = {
        {"turn that times out", false, false, DisplayCallResult::Kind::TimedOut},
        {"turn while closing", true, false, DisplayCallResult::Kind::Cancelled},
        {"listing while closing", true, true, DisplayCallResult::Kind::Cancelled},
    };
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh backend for each case, so nothing from an earlier time-out carries into the next
        // case.
        GnomeDisplayBackend backend(bus.address);
        const std::atomic<bool> stop{c.stopFirst};
        QElapsedTimer clock;
        clock.start();
        DisplayMonitorList monitors;
        const DisplayCallResult result = c.list ? backend.listMonitors(&monitors, &stop)
                                                : backend.rotate("Meta-0", DisplayRotation::Left, &stop, 300);
        // 300 ms bound against 3000 ms allowed: a call that ignored its bound or the flag would
        // fail here.
        EXPECT_LT(clock.elapsed(), kPromptlyMs);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.kind, c.kind) << result.failure.toStdString();
    }
    // The named connection is dropped while the daemon still runs; the daemon is stopped later,
    // when bus leaves scope.
    QDBusConnection::disconnectFromBus("silent-owner");
}

// A socket that takes the connection but whose compositor never reads it.
TEST(WaylandRegistry, SilentOrAbsentCompositorGivesNothingAndSaysWhy) {
    QTemporaryDir runtime;
    const QByteArray path = QFile::encodeName(runtime.filePath("wayland-silent"));
    // Nothing ever calls accept, yet the kernel completes connections into the backlog of 4, so
    // the client connects and then hears nothing.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const struct {
        const char* display;
        const char* why;
    } cases[] = {{"wayland-silent", "did not answer"}, {"wayland-none", "cannot reach"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        QProcessEnvironment env;
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("WAYLAND_DISPLAY", c.display);
        QString why;
        QElapsedTimer clock;
        clock.start();
        // Each lookup gets a 300 ms bound and must fill why with the reason named in its case.
        EXPECT_FALSE(WaylandGlobals(env, 300, &why));
        EXPECT_LT(clock.elapsed(), kPromptlyMs);
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
    }
    ::close(listener);
}

}  // namespace

// Its own main, because the QCoreApplication must exist for the whole run, before any test opens a
// D-Bus connection.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt's D-Bus runs its connections from here
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "desktop_calls_test.moc"
