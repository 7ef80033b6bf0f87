/*
 * Decides at start whether this process becomes the one kvZelmo instance or hands over to an
 * instance already running. ClaimOrActivate works in order: it owns the bus name with the service
 * object already in place, or else calls Activate on the name's owner. Failing that, it asks a
 * listener through the activation socket, and last it takes the shared-memory marker. Only the
 * holder of the marker listens on the socket. The destructor undoes the steps: the name, the bus
 * object, the socket, then the marker. A request arriving on the socket sets a flag and emits
 * activationRequested.
 */
#include "app/panel_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <cstdio>
#include <unistd.h>

#include "app/activation_socket.h"
#include "app/bus_types.h"
#include "app/desktop_bus_service.h"
#include "app/session_bus.h"

namespace {

// Used both as the timeout of the bus call and for the socket request.
constexpr int kReachMs = 3000;  // a live instance answers at once; a hung one is given up on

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
    delete socket;  // also removes the socket file
    marker.Release();
}

QString PanelInstance::SocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("kvzelmo-activate"));
    // Without a runtime directory, the uid keeps different users' sockets apart in the shared
    // temporary directory, for example kvzelmo-activate-1000.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kvzelmo-activate-%1").arg(::getuid()));
}

bool PanelInstance::activationPending() const
{
    // A request can arrive by either route: the socket flag, or an Activate that the bus service
    // recorded before a window was set.
    return socketActivationPending || (service && service->ActivationPending());
}

PanelInstance::Claim PanelInstance::ClaimOrActivate()
{
    if (bus.isConnected()) {
        // The object first, so that an Activate arriving as soon as the name
        // is ours finds it.
        service = std::make_unique<DesktopBusService>();
        // If the path is already exported on this connection, there is no object, and so no
        // attempt is made on the name.
        if (!service->Register(bus))
            service.reset();
        ownsName = service && OwnBusName();
        if (!ownsName) {
            service.reset();
            // Someone else owns the name, so it is asked to show its panel. If it does not answer
            // within kReachMs, the socket is tried next.
            if (ActivateOverBus())
                return Claim::ShownOther;
        }
    }
    // Also reached when there is no session bus at all.
    if (!ownsName && SendOverSocket())
        return Claim::ShownOther;
    if (!marker.Acquire()) {
        // An instance without the bus holds the marker; it listens on the socket.
        if (ownsName) {
            // The name is given up so that the running instance, which holds the marker, stays the
            // only one, and this process then tries its socket again.
            bus.unregisterService(QString::fromLatin1(kBusName));
            ownsName = false;
            service.reset();
            if (SendOverSocket())
                return Claim::ShownOther;
        }
        // The marker is taken but nothing answered: the caller learns only that another instance
        // runs.
        return Claim::OtherRunning;
    }
    // Only the process that holds the marker listens on the socket.
    ListenOnSocket();
    return Claim::Primary;
}

bool PanelInstance::OwnBusName()
{
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return false;
    // DontQueueService makes the request fail at once instead of waiting behind the current owner,
    // and DontAllowReplacement stops a later start from taking the name away.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
        QString::fromLatin1(kBusName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // Any other answer, such as a name that is already owned, counts as not owning it.
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

bool PanelInstance::ActivateOverBus()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusObjectPath),
                                                       QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("Activate"));
    QVariantMap platformData;
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    // The launcher's startup id is passed under the desktop-startup-id key that
    // org.freedesktop.Application defines.
    if (!startupId.isEmpty())
        platformData.insert(QStringLiteral("desktop-startup-id"), startupId);
    call << platformData;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReachMs);
    // An error reply and a timeout after kReachMs both count as not reached.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool PanelInstance::SendOverSocket()
{
    // The instance answers once it has acted, so a start that returns has been seen.
    return ActivationSocket::Ask(SocketPath(), kReachMs);
}

void PanelInstance::ListenOnSocket()
{
    socket = new ActivationSocket(this);
    QString error;
    // If listening fails, the process keeps running; a second start can then reach it only over
    // the bus.
    if (!socket->Listen(SocketPath(), &error)) {
        std::fprintf(stderr, "kvzelmo: a second start cannot reach this one without the session bus: %s\n",
                     qPrintable(error));
        delete socket;
        socket = nullptr;
        return;
    }
    // This code never clears the flag; activationPending reports it to whoever creates the window.
    connect(socket, &ActivationSocket::activateAsked, this, [this] {
        socketActivationPending = true;
        emit activationRequested();
    });
}
