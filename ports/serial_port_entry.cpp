/*
 * Applies the ttyUSB name rule to kernel names and to port entries.
 */
#include "ports/serial_port_entry.h"

bool IsAdapterName(const QString& name) {
    return name.startsWith(QLatin1String(kAdapterNamePrefix), Qt::CaseInsensitive);
}

bool IsSensorAdapter(const SerialPortEntry& port) {
    const QString devices = QStringLiteral("/dev/");
    // Example: /dev/ttyUSB0 with manufacturer "1a86" passes; /dev/ttyS0 fails.
    if (!port.systemLocation.startsWith(devices, Qt::CaseInsensitive) ||
        !IsAdapterName(port.systemLocation.mid(devices.size())))
        return false;
    const QString maker = port.manufacturer.toLower();
    return maker.contains(QStringLiteral("1a86")) || maker.contains(QStringLiteral("prolific"));
}
