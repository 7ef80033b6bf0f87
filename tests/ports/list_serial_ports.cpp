// Prints the serial ports two ways, one per line as
// "qt|sysfs <TAB> location <TAB> manufacturer": QSerialPortInfo and the
// program's sysfs scan. The port tests run it against a sysfs fixture
// mounted over /sys in a private mount namespace.
#include <QSerialPortInfo>
#include <cstdio>

#include "ports/usb_serial_scan.h"

struct udev;

namespace {

void Print(const char* how, const QString& location, const QString& manufacturer) {
    std::printf("%s\t%s\t%s\n", how, location.toUtf8().constData(), manufacturer.toUtf8().constData());
}

}  // namespace

// libudev refuses a /sys that is not sysfs, and QSerialPortInfo would then
// list nothing: without a udev context it reads sysfs itself, as it does on
// machines that have no libudev.
extern "C" struct udev* udev_new(void) { return nullptr; }

int main() {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        Print("qt", info.systemLocation(), info.manufacturer());
    SysfsUsbSerialScan sysfs;
    for (const SerialPortEntry& port : sysfs.List())
        Print("sysfs", port.systemLocation, port.manufacturer);
    return 0;
}
