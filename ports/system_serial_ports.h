// The serial ports of this machine that can be a sensor's adapter, as the
// port scan and the system check list them.
#pragma once

#include <QList>

#include "ports/serial_port_entry.h"

// One scanner for the process, which remembers each adapter's manufacturer.
// Thread-safe.
QList<SerialPortEntry> SystemSerialPorts();
