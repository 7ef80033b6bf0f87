/*
 * Finds the session bus address without ever starting a bus, and opens kvZelmo's own named
 * connection to it.
 */
#include "app/session_bus.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

QString SessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // systemd and dbus-broker put the user's bus here and may not set the variable.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QString();
    const QString socket = QDir(runtime).filePath(QStringLiteral("bus"));
    struct stat info {};
    // Only an existing socket counts, so a stale path or a plain file gives no address.
    if (::stat(QFile::encodeName(socket).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return QString();
    return QStringLiteral("unix:path=") + socket;
}

QDBusConnection ConnectSessionBus()
{
    const QString name = QStringLiteral("kvzelmo-session");
    const QString address = SessionBusAddress();
    // Returning a named but unconnected connection lets callers test isConnected() rather than
    // handle a missing bus as a separate case.
    if (address.isEmpty())
        return QDBusConnection(name);  // not connected
    return QDBusConnection::connectToBus(address, name);
}
