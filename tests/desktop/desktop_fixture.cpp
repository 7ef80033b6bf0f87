/*
 * Runs the built program and its clients in surroundings shared through one environment. Every
 * process a KvZelmoSession starts gets the same private config, administrator-config, runtime,
 * temporary and tool directories, plus the bus address. A shell-script xrandr sits first on PATH
 * and appends its arguments to xrandr.log, which XrandrRuns reads back. Processes from Start stay
 * owned by the session until StopAll, which the destructor also calls. PrivateSessionBus runs its
 * own dbus-daemon, and PtySensor turns a direction code into one orientation report of a
 * SimulatedSensor.
 */
#include "desktop_fixture.h"

#include <QThread>
#include <csignal>

#include "ui/csensoritem.h"
#include "wait_until.h"

namespace kvtest {

// Returns code -1 with empty output when the start fails, or after the timeout, in which case the
// process is killed. A crash also gives -1, because of the exitStatus check.
Ran RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Ran ran;
    if (!process.waitForStarted(5000))
        return ran;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(3000);
        return ran;
    }
    ran.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Output is read only after the process ends, so the QProcess buffers hold all of it.
    ran.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    ran.err = QString::fromLocal8Bit(process.readAllStandardError());
    return ran;
}

PrivateSessionBus::PrivateSessionBus()
{
    const QString socket = dir.filePath(QStringLiteral("bus"));
    address = QStringLiteral("unix:path=") + socket;
    // The daemon's messages go straight to the test's standard error.
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + address});
    daemon.waitForStarted(5000);
    // Stops waiting when the socket appears or the daemon dies. The result is checked later
    // through Running().
    WaitUntil([&] { return QFile::exists(socket) || daemon.state() != QProcess::Running; }, 10000);
}

PrivateSessionBus::~PrivateSessionBus()
{
    daemon.terminate();
    if (!daemon.waitForFinished(3000)) {
        daemon.kill();
        daemon.waitForFinished(3000);
    }
}

bool PrivateSessionBus::Running() const
{
    // Strips "unix:path=" to get the socket path back, so a daemon that is still running but lost
    // its socket also counts as not running.
    return daemon.state() == QProcess::Running && QFile::exists(address.mid(QStringLiteral("unix:path=").size()));
}

// The identity is built in a lambda because the sensor member needs it at construction.
PtySensor::PtySensor(uint64_t deviceId) : sensor([deviceId] {
    SensorIdentity identity;
    identity.deviceId = deviceId;
    return identity;
}()) {}

QString PtySensor::Id() const
{
    return SensorIdString(static_cast<int64_t>(sensor.Identity().deviceId));
}

bool PtySensor::Report(uint8_t direction)
{
    int16_t x = 0, y = 0, z = 0;
    // When DirectionToTriple rejects the code, nothing is sent and the result is false.
    return DirectionToTriple(direction, &x, &y, &z) && sensor.SendOrientation(x, y, z);
}

KvZelmoSession::KvZelmoSession(const QString& address) : busAddress(address)
{
    // Owner-only access (0700), which XDG_RUNTIME_DIR requires.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Records every run; passes nothing on (the test's X server cannot rotate).
    QFile script(tools.filePath(QStringLiteral("xrandr")));
    script.open(QIODevice::WriteOnly);
    // Each argument is wrapped in brackets, then a newline is added, so "--output DUMMY0 --rotate
    // right" logs "[--output][DUMMY0][--rotate][right]".
    script.write("#!/bin/sh\nprintf '[%s]' \"$@\" >> \"$(dirname \"$0\")/xrandr.log\"\necho >> \"$(dirname \"$0\")/xrandr.log\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

KvZelmoSession::~KvZelmoSession()
{
    StopAll();
}

QProcessEnvironment KvZelmoSession::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty address becomes "disabled:" instead of keeping the host's bus address.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress.isEmpty() ? QStringLiteral("disabled:") : busAddress);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Replaces the host's system config directories, so only WriteSystemSettings' file is seen.
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), systemConfig.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    // Tools come first, so the recording xrandr is found before the real one.
    env.insert(QStringLiteral("PATH"), tools.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // A platform chosen for the test process itself does not carry over to the program.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

QProcess* KvZelmoSession::Start(const QStringList& args)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment());
    process->setWorkingDirectory(tmp.path());
    process->start(QStringLiteral(KVZELMO_BINARY), args);
    process->waitForStarted(5000);
    // The session keeps ownership, and the returned pointer dies in StopAll.
    processes.push_back(std::move(process));
    return processes.back().get();
}

Ran KvZelmoSession::Run(const QStringList& args, int timeoutMs) const
{
    return RunTool(QStringLiteral(KVZELMO_BINARY), args, Environment(), timeoutMs);
}

Ran KvZelmoSession::Gdbus(const QStringList& args) const
{
    return RunTool(QStringLiteral("gdbus"), args, Environment());
}

Ran KvZelmoSession::Call(const QString& method, const QStringList& args) const
{
    return Gdbus(QStringList{"call", "--session", "--dest", "com.falkrin.kvzelmo", "--object-path",
                             "/com/falkrin/kvzelmo", "--method", method} +
                 args);
}

QString KvZelmoSession::SettingsPath() const
{
    return QDir(config.path()).filePath(QStringLiteral("kvZelmo/kvZelmoConfig.ini"));
}

bool KvZelmoSession::WriteSystemSettings(const QByteArray& ini) const
{
    if (!QDir(systemConfig.path()).mkpath(QStringLiteral("kvZelmo")))
        return false;
    QFile file(QDir(systemConfig.path()).filePath(QStringLiteral("kvZelmo/kvZelmoConfig.ini")));
    return file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
}

QString KvZelmoSession::Setting(const QString& key) const
{
    // QSettings rereads the file on each call. A missing key or file gives an empty string.
    return QSettings(SettingsPath(), QSettings::IniFormat).value(key).toString();
}

QStringList KvZelmoSession::XrandrRuns() const
{
    QFile log(tools.filePath(QStringLiteral("xrandr.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList runs = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // Removes the empty string left by the log's trailing newline.
    runs.removeAll(QString());
    return runs;
}

QStringList KvZelmoSession::VisibleWindows(const QProcess* program) const
{
    // Only windows of that process id whose name matches the regular expression ^Falkrin.
    const Ran ran = RunTool(QStringLiteral("xdotool"),
                            {"search", "--all", "--onlyvisible", "--pid", QString::number(program->processId()),
                             "--name", "^Falkrin"},
                            Environment(), 5000);
    QStringList ids = ran.out.split(QLatin1Char('\n'));
    ids.removeAll(QString());
    return ids;
}

void KvZelmoSession::StopAll()
{
    for (auto& process : processes) {
        // A process already ended is skipped; the others get SIGTERM, then SIGKILL after 5 s.
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    // Destroys the QProcess objects, which invalidates every pointer returned by Start.
    processes.clear();
}

}  // namespace kvtest
