/*
 * Sets up a private D-Bus daemon with python3-dbusmock's logind template on it and drives the
 * mock's sessions through its org.freedesktop.DBus.Mock interface. Start checks that the tools
 * exist, launches the bus, waits for its socket, launches the mock on the same address, then polls
 * until org.freedesktop.login1 is registered, as seen over a connection with its own name. Each
 * later call goes over that named connection and blocks for the reply. The destructor drops the
 * connection, then stops the mock and then the bus, reaping both.
 */
#include "logind_mock.h"

#include "child_process.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

namespace {

constexpr int kReadyTimeoutMs = 10000;
// Debian's own interpreter: python3-dbusmock lives in its dist-packages.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kDbusDaemon = QStringLiteral("/usr/bin/dbus-daemon");
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

// Starts `args` with `busAddress` as the system bus, output into `log`; -1 on failure.
pid_t Launch(const QStringList& args, const QString& busAddress, const QString& log) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
    return SpawnChild(args, env, log);
}

// WNOHANG returns 0 while the child still runs; once it has exited this call reaps it, and every
// later call fails, so Alive stays false.
bool Alive(pid_t pid) { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

QString SessionPath(const QString& id) { return QStringLiteral("/org/freedesktop/login1/session/") + id; }

}  // namespace

std::unique_ptr<LogindMock> LogindMock::Start(QString* why) {
    if (!QFileInfo(kDbusDaemon).isExecutable()) {
        *why = "dbus-daemon is not installed (package dbus-daemon)";
        return nullptr;
    }
    if (::access("/usr/lib/python3/dist-packages/dbusmock", F_OK) != 0) {
        *why = "python3-dbusmock is not installed";
        return nullptr;
    }
    std::unique_ptr<LogindMock> mock(new LogindMock);
    if (!mock->dir_.isValid()) {
        *why = "no temporary directory";
        return nullptr;
    }
    const QString socket = mock->dir_.filePath("system_bus_socket");
    mock->address_ = "unix:path=" + socket;
    const QString address = mock->address_;
    const QString log = mock->dir_.filePath("logind.log");
    // A bus with the session configuration is enough: the mock owns its name there.
    mock->bus_ = Launch({kDbusDaemon, "--session", "--nofork", "--address=" + address}, address, log);
    QElapsedTimer clock;
    // One clock spans both readiness waits, so the bus and the mock share the ten seconds between
    // them.
    clock.start();
    // Stops early if the daemon exits; whether the socket file exists alone decides success below.
    while (!QFile::exists(socket) && Alive(mock->bus_) && clock.elapsed() < kReadyTimeoutMs)
        QThread::msleep(10);
    if (!QFile::exists(socket)) {
        *why = "the private bus did not come up";
        return nullptr;
    }
    mock->mock_ = Launch({kPython, "-m", "dbusmock", "--system", "--template", "logind"}, address, log);

    // A unique name keeps this connection apart from Qt's default bus connections and from those
    // of any other mock in the same process.
    mock->connectionName_ = "kvtest-logind-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDBusConnection bus = QDBusConnection::connectToBus(mock->address_, mock->connectionName_);
    while (Alive(mock->mock_) && clock.elapsed() < kReadyTimeoutMs &&
           !(bus.isConnected() && bus.interface()->isServiceRegistered(kLogind).value()))
        QThread::msleep(20);
    // On failure the reason carries the log, which holds the output of both the daemon and the
    // mock.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kLogind).value()) {
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        *why = "the logind mock did not come up: " + QString::fromUtf8(file.readAll());
        return nullptr;
    }
    return mock;
}

LogindMock::~LogindMock() {
    if (!connectionName_.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName_);
    // The mock is stopped first, while its bus is still up.
    StopChild(mock_);
    StopChild(bus_);
}

QDBusConnection LogindMock::connection() const { return QDBusConnection(connectionName_); }

bool LogindMock::Call(const QString& path, const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, path, kMock, method);
    call.setArguments(args);
    // Any reply other than a method return, whether an error or a timeout after 10 s, gives false.
    const QDBusMessage reply = connection().call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool LogindMock::AddSession(const QString& id, bool active) {
    // Adds session `id` on seat0 for uid 0, user root, active or not.
    return Call(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
                {id, QStringLiteral("seat0"), 0u, QStringLiteral("root"), active});
}

bool LogindMock::SetActive(const QString& id, bool active) {
    const QVariantMap changed{{QStringLiteral("Active"), active}};
    // Only the Active property of the org.freedesktop.login1.Session interface is changed, on the
    // object at the session's path.
    return Call(SessionPath(id), QStringLiteral("UpdateProperties"),
                {QStringLiteral("org.freedesktop.login1.Session"), changed});
}

bool LogindMock::AnswerEveryPidWith(const QString& id) {
    // Replaces the manager's GetSessionByPID with Python code that takes a uint32 and returns the
    // given session's object path whatever pid is asked.
    return Call(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddMethod"),
                {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"),
                 QStringLiteral("u"), QStringLiteral("o"), QStringLiteral("ret = '%1'").arg(SessionPath(id))});
}

}  // namespace kvtest
