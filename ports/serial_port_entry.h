// One serial port as the port scan sees it, and the rule that picks the
// sensor's USB serial adapters out of a port list.
#pragma once

#include <QString>

struct SerialPortEntry {
    QString systemLocation;  // e.g. /dev/ttyUSB0
    QString manufacturer;    // udev's vendor text: the manufacturer string, or the vendor id without one
};

// The kernel names USB serial adapters ttyUSB0, ttyUSB1, …: the one name
// rule for listing them, hearing of them and picking the sensor's among them.
constexpr char kAdapterNamePrefix[] = "ttyUSB";
bool IsAdapterName(const QString& name);  // a kernel name such as "ttyUSB3" (any case)

// A port under /dev/ttyUSB… (any case) whose manufacturer text names one of
// the two adapter makers the sensor ships with: a CH340 (vendor id 1a86; it
// has no manufacturer string, so udev names it by the id) or a Prolific.
bool IsSensorAdapter(const SerialPortEntry& port);
