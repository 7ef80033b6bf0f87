#include "display/session_environment.h"

#include <QByteArray>
#include <QFileInfo>
#include <mutex>

namespace {

std::mutex gMutex;
bool gCaptured = false;
QProcessEnvironment gSnapshot;

// What the program may set for Qt's own use and has to take back.
const char* const kOwnSettings[] = {"QT_QPA_PLATFORM", "QT_XCB_GL_INTEGRATION"};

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
    return gCaptured ? gSnapshot : QProcessEnvironment::systemEnvironment();
}

void RestoreInProcess() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gCaptured)
        return;
    for (const char* name : kOwnSettings) {
        const QString key = QString::fromLatin1(name);
        if (gSnapshot.contains(key))
            qputenv(name, gSnapshot.value(key).toLocal8Bit());
        else
            qunsetenv(name);
    }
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
    return info.exists() && !info.isDir() && !info.isFile() ? QStringLiteral("unix:path=") + socket : QString();
}

QProcessEnvironment ForChild(QProcessEnvironment env) {
    const QString address = BusAddress(env);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.isEmpty() ? QStringLiteral("disabled:") : address);
    return env;
}

}  // namespace SessionEnvironment
