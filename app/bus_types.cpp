/*
 * Defines the service's bus names and how one SensorStatus crosses the bus: a structure of its six
 * fields in a fixed order. Both operators must keep that order in step with each other.
 * RegisterBusTypes must run before any list is sent or read.
 */
#include "app/bus_types.h"

#include <QDBusMetaType>

const char kBusName[] = "com.falkrin.kvzelmo";
const char kBusObjectPath[] = "/com/falkrin/kvzelmo";
const char kSensorsInterface[] = "com.falkrin.kvzelmo.Sensors";

QDBusArgument& operator<<(QDBusArgument& argument, const SensorStatus& status)
{
    argument.beginStructure();
    argument << status.id << status.port << status.monitor << status.direction << status.rotation << status.enabled;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SensorStatus& status)
{
    argument.beginStructure();
    argument >> status.id >> status.port >> status.monitor >> status.direction >> status.rotation >> status.enabled;
    argument.endStructure();
    return argument;
}

void RegisterBusTypes()
{
    qDBusRegisterMetaType<SensorStatus>();
    qDBusRegisterMetaType<SensorStatusList>();
}
