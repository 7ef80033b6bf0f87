/*
 * Marshals the Mutter DisplayConfig structures to and from QDBusArgument and registers them with
 * QtDBus. Each operator pair wraps its fields in one D-Bus structure and writes and reads them in
 * the order of the signature given in the header, nesting through the operators of the member
 * types and their lists. RegisterMutterDBusTypes has to have run before these types cross the bus,
 * because QtDBus finds their marshallers by metatype.
 */
#include "display/mutter_display_config.h"

#include <QDBusMetaType>
#include <mutex>

QDBusArgument& operator<<(QDBusArgument& arg, const MutterMonitorKey& v) {
    arg.beginStructure();
    // Field order is the wire order (ssss); swapping two QString fields would still compile and
    // marshal but would give wrong values.
    arg << v.connector << v.vendor << v.product << v.serial;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMonitorKey& v) {
    arg.beginStructure();
    arg >> v.connector >> v.vendor >> v.product >> v.serial;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MutterMode& v) {
    arg.beginStructure();
    // supportedScales travels as ad, which is why QList<double> is registered as well.
    arg << v.id << v.width << v.height << v.refreshRate << v.preferredScale << v.supportedScales << v.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMode& v) {
    arg.beginStructure();
    arg >> v.id >> v.width >> v.height >> v.refreshRate >> v.preferredScale >> v.supportedScales >> v.properties;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MutterMonitor& v) {
    arg.beginStructure();
    arg << v.key << v.modes << v.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMonitor& v) {
    arg.beginStructure();
    arg >> v.key >> v.modes >> v.properties;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MutterLogicalMonitor& v) {
    arg.beginStructure();
    // A logical monitor from GetCurrentState lists monitor keys, not assignments, and ends with a
    // properties map.
    arg << v.x << v.y << v.scale << v.transform << v.primary << v.monitors << v.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterLogicalMonitor& v) {
    arg.beginStructure();
    arg >> v.x >> v.y >> v.scale >> v.transform >> v.primary >> v.monitors >> v.properties;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MutterMonitorAssignment& v) {
    arg.beginStructure();
    arg << v.connector << v.modeId << v.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterMonitorAssignment& v) {
    arg.beginStructure();
    arg >> v.connector >> v.modeId >> v.properties;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MutterLogicalAssignment& v) {
    arg.beginStructure();
    // No properties map here: an applied logical monitor is (iiduba(ssa{sv})), six fields, and
    // reading one back expects the same six.
    arg << v.x << v.y << v.scale << v.transform << v.primary << v.monitors;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MutterLogicalAssignment& v) {
    arg.beginStructure();
    arg >> v.x >> v.y >> v.scale >> v.transform >> v.primary >> v.monitors;
    arg.endStructure();
    return arg;
}

void RegisterMutterDBusTypes() {
    static std::once_flag once;
    // std::call_once makes repeated or concurrent calls register each type only once.
    std::call_once(once, [] {
        qDBusRegisterMetaType<MutterMonitorKey>();
        // Each list type is registered beside its element so that arrays of these structures can
        // be marshalled.
        qDBusRegisterMetaType<QList<MutterMonitorKey>>();
        qDBusRegisterMetaType<MutterMode>();
        qDBusRegisterMetaType<QList<MutterMode>>();
        qDBusRegisterMetaType<MutterMonitor>();
        qDBusRegisterMetaType<QList<MutterMonitor>>();
        qDBusRegisterMetaType<MutterLogicalMonitor>();
        qDBusRegisterMetaType<QList<MutterLogicalMonitor>>();
        qDBusRegisterMetaType<MutterMonitorAssignment>();
        qDBusRegisterMetaType<QList<MutterMonitorAssignment>>();
        qDBusRegisterMetaType<MutterLogicalAssignment>();
        qDBusRegisterMetaType<QList<MutterLogicalAssignment>>();
        qDBusRegisterMetaType<QList<double>>();
    });
}
