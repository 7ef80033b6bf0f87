/*
 * Serves serial port lists from one scan created on first use.
 */
#include "ports/system_serial_ports.h"

#include <memory>
#include <mutex>

#include "ports/usb_serial_scan.h"

QList<SerialPortEntry> SystemSerialPorts()
{
    static std::mutex mutex;
    static std::unique_ptr<UsbSerialScan> scan;
    // One lock covers creation and every List, serialising callers.
    std::lock_guard<std::mutex> lock(mutex);
    if (!scan)
        scan = MakeSystemUsbSerialScan();
    return scan->List();
}
