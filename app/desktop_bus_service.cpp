/*
 * Serves kvZelmo's object on the session bus. The constructor registers the bus types and attaches
 * the two generated adaptors, which pass incoming calls on to the slots here. Register exports
 * those adaptors at kBusObjectPath on a given connection, and SetWindow later links the panel so
 * that calls can act on it. Until a window is set, Activate only records that an activation is
 * pending, and each Sensors method answers with a Starting error through Ready. A change the
 * window refuses comes back as a PanelChange, and ReplyTo turns it into a named D-Bus error; a
 * change that succeeds gets the normal reply.
 */
#include "app/desktop_bus_service.h"

#include <QDBusMessage>

#include "application_adaptor.h"
#include "sensors_adaptor.h"
#include "ui/kvhomewindow.h"

namespace {

// Each refusal's error name is this prefix plus a reason, for example
// com.falkrin.kvzelmo.Error.UnknownSensor.
const QString kErrorPrefix = QStringLiteral("com.falkrin.kvzelmo.Error.");

}  // namespace

// bus starts as an unconnected connection with an empty name; Register replaces it with the real
// one.
DesktopBusService::DesktopBusService(QObject* parent) : QObject(parent), bus(QString())
{
    RegisterBusTypes();
    // The adaptors are children of this object, so Qt deletes them with it; ExportAdaptors in
    // Register is what exposes them on the bus.
    new ApplicationAdaptor(this);
    new SensorsAdaptor(this);
}

DesktopBusService::~DesktopBusService()
{
    // Only a path that Register actually exported is taken off the bus.
    if (registered)
        bus.unregisterObject(QString::fromLatin1(kBusObjectPath));
}

bool DesktopBusService::Register(QDBusConnection connection)
{
    bus = connection;
    registered = bus.registerObject(QString::fromLatin1(kBusObjectPath), this, QDBusConnection::ExportAdaptors);
    return registered;
}

void DesktopBusService::SetWindow(KVHomeWindow* homeWindow)
{
    window = homeWindow;
    if (!window)
        return;
    // Emitted on a receive thread; queued into this thread, then onto the bus.
    connect(window, &KVHomeWindow::sensorTurned, this, &DesktopBusService::Turned, Qt::QueuedConnection);
    // A change to the rotation lock goes out as a PropertiesChanged signal for RotationLocked.
    connect(window, &KVHomeWindow::rotationLockChanged, this, &DesktopBusService::AnnounceLock);
}

bool DesktopBusService::Ready()
{
    if (window)
        return true;
    // sendErrorReply answers the current call, so whatever the calling slot returns afterwards is
    // not sent.
    sendErrorReply(kErrorPrefix + QStringLiteral("Starting"), QStringLiteral("kvZelmo is still starting"));
    return false;
}

bool DesktopBusService::RotationLocked() const
{
    // Reads the global flag directly, so the property works before any window exists.
    return gDisableAllSensor;
}

void DesktopBusService::Activate(const QVariantMap&)
{
    if (window)
        window->showPanel();
    else
        activationPending = true;  // the entry shows the panel it creates
}

void DesktopBusService::Open(const QStringList&, const QVariantMap& platformData)
{
    // kvZelmo opens no files: it comes forward as for Activate.
    Activate(platformData);
}

void DesktopBusService::ActivateAction(const QString& actionName, const QVariantList&, const QVariantMap& platformData)
{
    if (actionName == QLatin1String("show")) {
        Activate(platformData);
        return;
    }
    // Any other action name, an empty one included, is refused with the standard NotSupported
    // error.
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("kvZelmo has no action '%1'").arg(actionName));
}

SensorStatusList DesktopBusService::GetSensors()
{
    if (!Ready())
        return {};
    return window->sensorStatuses();
}

void DesktopBusService::PairSensor(const QString& sensor, const QString& monitor)
{
    if (Ready())
        ReplyTo(static_cast<int>(window->pairSensorWithMonitor(sensor, monitor)), sensor, monitor);
}

void DesktopBusService::SetSensorEnabled(const QString& sensor, bool enabled)
{
    if (Ready())
        ReplyTo(static_cast<int>(window->setSensorEnabled(sensor, enabled)), sensor);
}

void DesktopBusService::Lock()
{
    if (Ready())
        ReplyTo(static_cast<int>(window->setRotationLocked(true)), QString());
}

void DesktopBusService::Unlock()
{
    if (Ready())
        ReplyTo(static_cast<int>(window->setRotationLocked(false)), QString());
}

void DesktopBusService::ReplyTo(int change, const QString& sensor, const QString& monitor)
{
    // Done sends nothing, so the caller gets the normal empty reply. A value outside these five
    // cases also sends no error.
    switch (static_cast<PanelChange>(change)) {
    case PanelChange::Done:
        return;
    case PanelChange::UnknownSensor:
        sendErrorReply(kErrorPrefix + QStringLiteral("UnknownSensor"), QStringLiteral("no sensor '%1'").arg(sensor));
        return;
    case PanelChange::UnknownMonitor:
        sendErrorReply(kErrorPrefix + QStringLiteral("UnknownMonitor"), QStringLiteral("no monitor '%1'").arg(monitor));
        return;
    case PanelChange::Locked:
        sendErrorReply(kErrorPrefix + QStringLiteral("Locked"), QStringLiteral("this setting is fixed by the administrator"));
        return;
    case PanelChange::NotSaved:
        sendErrorReply(kErrorPrefix + QStringLiteral("NotSaved"),
                       QStringLiteral("the settings file did not take the change; it holds until kvZelmo ends"));
        return;
    }
}

void DesktopBusService::AnnounceLock(bool locked)
{
    // The standard PropertiesChanged signal is built by hand. Its arguments are the interface
    // name, a map of the changed values and an empty list of invalidated properties.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kBusObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kSensorsInterface) << QVariantMap{{QStringLiteral("RotationLocked"), locked}}
           << QStringList();
    bus.send(signal);
}
