#include "app/panel_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <unistd.h>

#include "app/bus_types.h"
#include "app/desktop_bus_service.h"
#include "app/session_bus.h"

namespace {

constexpr int kReachMs = 3000;  // a live instance answers at once; a hung one is given up on
const QByteArray kActivateLine = "activate\n";

}  // namespace

PanelInstance::PanelInstance(QObject* parent)
    : QObject(parent), bus(ConnectSessionBus()), marker(QStringLiteral("kvzelmoInstance"))
{
}

PanelInstance::~PanelInstance()
{
    if (ownsName)
        bus.unregisterService(QString::fromLatin1(kBusName));
    service.reset();
    if (server)
        server->close();  // also removes the socket file
    marker.Release();
}

QString PanelInstance::SocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("kvzelmo-activate"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kvzelmo-activate-%1").arg(::getuid()));
}

bool PanelInstance::activationPending() const
{
    return socketActivationPending || (service && service->ActivationPending());
}

PanelInstance::Claim PanelInstance::ClaimOrActivate()
{
    if (bus.isConnected()) {
        // The object first, so that an Activate arriving as soon as the name
        // is ours finds it.
        service = std::make_unique<DesktopBusService>();
        if (!service->Register(bus))
            service.reset();
        ownsName = service && OwnBusName();
        if (!ownsName) {
            service.reset();
            if (ActivateOverBus())
                return Claim::ShownOther;
        }
    }
    if (!ownsName && SendOverSocket())
        return Claim::ShownOther;
    if (!marker.Acquire()) {
        // An instance without the bus holds the marker; it listens on the socket.
        if (ownsName) {
            bus.unregisterService(QString::fromLatin1(kBusName));
            ownsName = false;
            service.reset();
            if (SendOverSocket())
                return Claim::ShownOther;
        }
        return Claim::OtherRunning;
    }
    ListenOnSocket();
    return Claim::Primary;
}

bool PanelInstance::OwnBusName()
{
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
        QString::fromLatin1(kBusName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

bool PanelInstance::ActivateOverBus()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusObjectPath),
                                                       QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("Activate"));
    QVariantMap platformData;
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        platformData.insert(QStringLiteral("desktop-startup-id"), startupId);
    call << platformData;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReachMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool PanelInstance::SendOverSocket()
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kReachMs))
        return false;
    socket.write(kActivateLine);
    if (!socket.waitForBytesWritten(kReachMs))
        return false;
    // The instance answers once it has acted, so a start that returns has been seen.
    return socket.waitForReadyRead(kReachMs) && socket.readLine().startsWith("ok");
}

void PanelInstance::ListenOnSocket()
{
    const QString path = SocketPath();
    // The marker is ours, so a socket file left there is a dead instance's.
    QLocalServer::removeServer(path);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        std::fprintf(stderr, "kvzelmo: a second start cannot reach this one without the session bus: %s\n",
                     qPrintable(server->errorString()));
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine())
                    return;
                if (client->readLine() == kActivateLine) {
                    socketActivationPending = true;
                    emit activationRequested();
                    client->write("ok\n");
                }
                client->disconnectFromServer();
            });
        }
    });
}
