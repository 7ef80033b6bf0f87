// kvZelmo's object on the session bus, /com/falkrin/kvzelmo: the panel's
// org.freedesktop.Application (Activate) and com.falkrin.kvzelmo.Sensors
// (app/dbus/*.xml, from which the adaptors are generated). Each method does
// what the panel's own control does.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "app/bus_types.h"

class KVHomeWindow;

class DesktopBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(bool RotationLocked READ RotationLocked)

public:
    explicit DesktopBusService(QObject* parent = nullptr);
    ~DesktopBusService() override;

    // Puts the object on `bus`; false when the path is taken.
    bool Register(QDBusConnection bus);
    // The panel it serves, once it exists. Until then Activate is remembered.
    void SetWindow(KVHomeWindow* window);
    bool ActivationPending() const { return activationPending; }

    bool RotationLocked() const;

public slots:
    // org.freedesktop.Application
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

    // com.falkrin.kvzelmo.Sensors
    SensorStatusList GetSensors();
    void PairSensor(const QString& sensor, const QString& monitor);
    void SetSensorEnabled(const QString& sensor, bool enabled);
    void Lock();
    void Unlock();

signals:
    void Turned(const QString& sensor, const QString& monitor, const QString& rotation);

private:
    // Turns a refused change into the caller's D-Bus error.
    void ReplyTo(int change, const QString& sensor, const QString& monitor = QString());
    void AnnounceLock(bool locked);
    bool Ready();

    KVHomeWindow* window = nullptr;
    QDBusConnection bus;
    bool registered = false;
    bool activationPending = false;
};
