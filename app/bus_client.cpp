/*
 * Runs one command-line request against a running instance over the session bus and turns the
 * outcome into an exit status. RunBusClient registers the marshalled types and gives up with 1
 * when there is no bus or no owner of the service name. Otherwise it hands the connection to
 * Status, Monitor or Lock. Each of these goes through Call, which blocks for a reply; a reply that
 * is not a method return is reported by Refused with status 3. Monitor alone runs the event loop,
 * printing each Turned signal until the service leaves or the process is interrupted.
 */
#include "app/bus_client.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "app/bus_types.h"
#include "app/session_bus.h"
#include "input/ui_language.h"

namespace {

void PrintLine(const QString& text)
{
    // Flushed at once, so a pipe reading Monitor's lines sees each turn as it happens rather than
    // when the buffer fills.
    std::fputs(qPrintable(text + '\n'), stdout);
    std::fflush(stdout);
}

void Complain(const QString& text)
{
    std::fprintf(stderr, "kvzelmo: %s\n", qPrintable(text));
}

QString Field(const QString& value)
{
    // Keeps every field a single token, so an empty port prints as "port=-" and the line still
    // splits cleanly on spaces.
    return value.isEmpty() ? QStringLiteral("-") : value;
}

QString StatusLine(const SensorStatus& s)
{
    return QStringLiteral("sensor=%1 port=%2 monitor=%3 direction=%4 rotation=%5 enabled=%6")
        .arg(s.id, Field(s.port), Field(s.monitor), s.direction, Field(s.rotation),
             s.enabled ? QStringLiteral("yes") : QStringLiteral("no"));
}

QDBusMessage Call(const QDBusConnection& bus, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusObjectPath),
                                                       interface, method);
    call.setArguments(arguments);
    // Auto-start is off, so a request never starts the service through bus activation. The call
    // waits at most 10000 ms.
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, 10000);
}

int Refused(const QDBusMessage& reply)
{
    Complain(Terminal::translate("BusClient", "kvZelmo refused: %1").arg(reply.errorMessage()));
    return 3;
}

int Status(const QDBusConnection& bus, bool json)
{
    const QDBusMessage reply = Call(bus, QString::fromLatin1(kSensorsInterface), QStringLiteral("GetSensors"));
    // A method return with no arguments is also treated as refused, since there is no list to
    // read.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Refused(reply);
    SensorStatusList sensors;
    // Needs RegisterBusTypes to have run, which RunBusClient does first.
    reply.arguments().first().value<QDBusArgument>() >> sensors;
    if (!json) {
        for (const SensorStatus& sensor : sensors)
            PrintLine(StatusLine(sensor));
        return 0;
    }
    // Only JSON output asks for the lock. It is read through the standard Properties interface,
    // and the value comes back wrapped in a variant that is unwrapped below.
    const QDBusMessage locked = Call(bus, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                     {QString::fromLatin1(kSensorsInterface), QStringLiteral("RotationLocked")});
    QJsonArray list;
    for (const SensorStatus& sensor : sensors)
        list.append(QJsonObject{{"identifier", sensor.id},
                                {"port", sensor.port},
                                {"monitor", sensor.monitor},
                                {"direction", sensor.direction},
                                {"rotation", sensor.rotation},
                                {"enabled", sensor.enabled}});
    QJsonObject document{{"sensors", list}};
    // When the Get fails, the document simply has no rotationLocked key.
    if (locked.type() == QDBusMessage::ReplyMessage && !locked.arguments().isEmpty())
        document.insert("rotationLocked", locked.arguments().first().value<QDBusVariant>().variant().toBool());
    std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}

// A QObject with a named slot, because the bus signal is connected by its SLOT signature, which
// must match the three string arguments of Turned.
class TurnPrinter : public QObject {
    Q_OBJECT
public slots:
    void turned(const QString& sensor, const QString& monitor, const QString& rotation)
    {
        PrintLine(QStringLiteral("sensor=%1 monitor=%2 rotation=%3").arg(sensor, monitor, rotation));
    }
};

int Monitor(const QDBusConnection& bus)
{
    QDBusConnection connection(bus);
    TurnPrinter printer;
    if (!connection.connect(QString::fromLatin1(kBusName), QString::fromLatin1(kBusObjectPath),
                            QString::fromLatin1(kSensorsInterface), QStringLiteral("Turned"), &printer,
                            SLOT(turned(QString, QString, QString)))) {
        Complain(connection.lastError().message());
        return 1;
    }
    int status = 0;
    QDBusServiceWatcher watcher(QString::fromLatin1(kBusName), connection, QDBusServiceWatcher::WatchForUnregistration);
    // status is captured by reference: Monitor returns it after exec, so it is 1 when the service
    // went away and 0 otherwise.
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, [&status] {
        Complain(Terminal::translate("BusClient", "kvZelmo has ended."));
        status = 1;
        QCoreApplication::exit(1);
    });
    // The instance may have gone between the check and the watch.
    if (!connection.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value()) {
        Complain(Terminal::translate("BusClient", "kvZelmo has ended."));
        return 1;
    }
    Complain(Terminal::translate("BusClient", "listening for monitor turns; Ctrl-C ends."));
    // Runs until the watcher's handler calls exit, or until the process is ended from outside.
    QCoreApplication::exec();
    return status;
}

int Lock(const QDBusConnection& bus, bool locked)
{
    // Only the method name differs between locking and unlocking; anything but a method return
    // gives status 3.
    const QDBusMessage reply =
        Call(bus, QString::fromLatin1(kSensorsInterface), locked ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Refused(reply);
    PrintLine(locked ? Terminal::translate("BusClient", "Rotation locked.")
                     : Terminal::translate("BusClient", "Rotation unlocked."));
    return 0;
}

}  // namespace

int RunBusClient(BusClientCommand command)
{
    RegisterBusTypes();
    const QDBusConnection bus = ConnectSessionBus();
    if (!bus.isConnected()) {
        Complain(Terminal::translate("BusClient", "no kvZelmo is running: this session has no D-Bus session bus "
                                                  "(DBUS_SESSION_BUS_ADDRESS) to reach it through."));
        return 1;
    }
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value()) {
        Complain(Terminal::translate("BusClient", "no kvZelmo is running in this session."));
        return 1;
    }
    switch (command) {
    case BusClientCommand::Status: return Status(bus, false);
    case BusClientCommand::StatusJson: return Status(bus, true);
    case BusClientCommand::Monitor: return Monitor(bus);
    case BusClientCommand::Lock: return Lock(bus, true);
    case BusClientCommand::Unlock: return Lock(bus, false);
    }
    // Reached only for a value outside the enum.
    return 1;
}

#include "bus_client.moc"
