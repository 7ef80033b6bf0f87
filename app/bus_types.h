// The sensor list as it travels on the bus: a(sssssb), one struct per sensor
// (identifier, port, monitor, direction, rotation, enabled).
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>

#include "ui/sensor_status.h"

using SensorStatusList = QList<SensorStatus>;
Q_DECLARE_METATYPE(SensorStatus)
Q_DECLARE_METATYPE(SensorStatusList)

QDBusArgument& operator<<(QDBusArgument& argument, const SensorStatus& status);
const QDBusArgument& operator>>(const QDBusArgument& argument, SensorStatus& status);

// Makes the types known to Qt's D-Bus marshalling; call before the first use.
void RegisterBusTypes();

// The bus names of kvZelmo's service.
extern const char kBusName[];        // "com.falkrin.kvzelmo"
extern const char kBusObjectPath[];  // "/com/falkrin/kvzelmo"
extern const char kSensorsInterface[];  // "com.falkrin.kvzelmo.Sensors"
