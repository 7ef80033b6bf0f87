/*
 * Keeps one process-wide copy of the environment behind a mutex. From it, it derives the
 * environment handed to child tools, with the session bus address settled so that no D-Bus client
 * starts a bus of its own.
 */
#include "display/session_environment.h"

#include <QFileInfo>
#include <mutex>

namespace {

std::mutex gMutex;
bool gCaptured = false;
QProcessEnvironment gSnapshot;

}  // namespace

namespace SessionEnvironment {

void Capture() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gCaptured)
        return;
    gSnapshot = QProcessEnvironment::systemEnvironment();
    gCaptured = true;
}

QProcessEnvironment Get() {
    std::lock_guard<std::mutex> lock(gMutex);
    // Before Capture, each call reads the live environment again, so it reflects any qputenv made
    // since.
    return gCaptured ? gSnapshot : QProcessEnvironment::systemEnvironment();
}

QProcessEnvironment Unshared(const QProcessEnvironment& env) {
    QProcessEnvironment copy;
    for (const QString& entry : env.toStringList()) {
        const int equals = entry.indexOf(QLatin1Char('='));
        copy.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return copy;
}

QString BusAddress(const QProcessEnvironment& env) {
    const QString address = env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!address.isEmpty())
        return address.startsWith(QLatin1String("autolaunch:")) ? QString() : address;
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty())
        return QString();
    const QString socket = runtime + QStringLiteral("/bus");
    const QFileInfo info(socket);
    // Only a path that exists and is neither a directory nor a regular file counts as the bus
    // socket: with XDG_RUNTIME_DIR=/run/user/1000 the result is unix:path=/run/user/1000/bus.
    return info.exists() && !info.isDir() && !info.isFile() ? QStringLiteral("unix:path=") + socket : QString();
}

QProcessEnvironment ForChild(QProcessEnvironment env) {
    const QString address = BusAddress(env);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.isEmpty() ? QStringLiteral("disabled:") : address);
    return env;
}

void KeepBusFromAutolaunching() {
    if (BusAddress(QProcessEnvironment::systemEnvironment()).isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace SessionEnvironment
