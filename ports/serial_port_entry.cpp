#include "ports/serial_port_entry.h"

bool IsSensorAdapter(const SerialPortEntry& port) {
    if (!port.systemLocation.toLower().startsWith(QStringLiteral("/dev/ttyusb")))
        return false;
    const QString maker = port.manufacturer.toLower();
    return maker.contains(QStringLiteral("1a86")) || maker.contains(QStringLiteral("prolific"));
}
