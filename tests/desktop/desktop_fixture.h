// The built program as a desktop session runs it, with real clients: a
// private session bus (dbus-daemon), simulated sensors on pseudo-terminals
// named with --port, a recording xrandr first on PATH, and private settings,
// runtime and temporary directories.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "tools/sim/simulated_sensor.h"

namespace kvtest {

struct Ran {
    int code = -1;  // -1: did not end, or crashed
    QString out;
    QString err;
};

// Runs a program to its end.
Ran RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 15000);

// dbus-daemon --session on a socket of its own; stopped by the destructor.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool Running() const;
    QString Address() const { return address; }

private:
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
};

// A simulated sensor; the program is told its terminal with --port.
class PtySensor {
public:
    explicit PtySensor(uint64_t deviceId);  // 56 bits, as the sensor sends it
    QString Path() const { return QString::fromStdString(sensor.SlavePath()); }
    QString Id() const;
    bool Report(uint8_t direction);  // one report that settles on `direction` when repeated

    SimulatedSensor sensor;
};

// Everything one kvzelmo process lives in. Each Start() adds a process with
// the same surroundings (a second start meets the first).
class KvZelmoSession {
public:
    // busAddress empty: the session has no bus (DBUS_SESSION_BUS_ADDRESS=disabled:).
    explicit KvZelmoSession(const QString& busAddress);
    ~KvZelmoSession();

    QProcessEnvironment Environment() const;
    QProcess* Start(const QStringList& args);
    // kvzelmo ARGS run to its end in this session (the clients).
    Ran Run(const QStringList& args, int timeoutMs = 15000) const;
    // gdbus ARGS against this session's bus.
    Ran Gdbus(const QStringList& args) const;
    // gdbus call on kvZelmo's object: "com.falkrin.kvzelmo.Sensors.Lock", arguments...
    Ran Call(const QString& method, const QStringList& args = {}) const;

    QString SettingsPath() const;
    // The administrator's file, read by the processes started after this.
    bool WriteSystemSettings(const QByteArray& ini) const;
    QString Setting(const QString& key) const;
    // The xrandr runs so far, each "[--output][NAME][--rotate][WORD]".
    QStringList XrandrRuns() const;
    // The program's visible top-level windows (xdotool search --onlyvisible).
    QStringList VisibleWindows(const QProcess* program) const;

    // Ends every process started here (SIGTERM, then SIGKILL).
    void StopAll();

private:
    QString busAddress;
    QTemporaryDir config;
    QTemporaryDir systemConfig;  // XDG_CONFIG_DIRS: the host's /etc/xdg stays out
    QTemporaryDir runtime;
    QTemporaryDir tmp;
    QTemporaryDir tools;
    std::vector<std::unique_ptr<QProcess>> processes;
};

}  // namespace kvtest
