// The parts of org.gnome.Mutter.DisplayConfig the GNOME backend uses, as
// D-Bus structures: GetCurrentState's answer and ApplyMonitorsConfig's
// logical monitors.
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// (ssss): connector, vendor, product, serial: how Mutter names one monitor.
struct MutterMonitorKey {
    QString connector, vendor, product, serial;
};
// (siiddada{sv})
struct MutterMode {
    QString id;
    int width = 0, height = 0;
    double refreshRate = 0, preferredScale = 1;
    QList<double> supportedScales;
    QVariantMap properties;  // "is-current", "is-preferred"
};
// ((ssss)a(siiddada{sv})a{sv})
struct MutterMonitor {
    MutterMonitorKey key;
    QList<MutterMode> modes;
    QVariantMap properties;
};
// (iiduba(ssss)a{sv})
struct MutterLogicalMonitor {
    int x = 0, y = 0;
    double scale = 1;
    uint transform = 0;
    bool primary = false;
    QList<MutterMonitorKey> monitors;
    QVariantMap properties;
};
// GetCurrentState: (u a(...) a(...) a{sv})
struct MutterState {
    uint serial = 0;
    QList<MutterMonitor> monitors;
    QList<MutterLogicalMonitor> logicalMonitors;
    QVariantMap properties;  // "layout-mode": 1 logical, 2 physical
};

// ApplyMonitorsConfig's (ssa{sv}) and (iiduba(ssa{sv})).
struct MutterMonitorAssignment {
    QString connector, modeId;
    QVariantMap properties;
};
struct MutterLogicalAssignment {
    int x = 0, y = 0;
    double scale = 1;
    uint transform = 0;
    bool primary = false;
    QList<MutterMonitorAssignment> monitors;
};

Q_DECLARE_METATYPE(MutterMonitorKey)
Q_DECLARE_METATYPE(MutterMode)
Q_DECLARE_METATYPE(MutterMonitor)
Q_DECLARE_METATYPE(MutterLogicalMonitor)
Q_DECLARE_METATYPE(MutterMonitorAssignment)
Q_DECLARE_METATYPE(MutterLogicalAssignment)

QDBusArgument& operator<<(QDBusArgument& arg, const MutterMonitorKey& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMonitorKey& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MutterMode& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMode& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MutterMonitor& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMonitor& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MutterLogicalMonitor& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterLogicalMonitor& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MutterMonitorAssignment& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMonitorAssignment& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MutterLogicalAssignment& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterLogicalAssignment& v);

// Registers the types with QtDBus; cheap to call again.
void RegisterMutterDBusTypes();
