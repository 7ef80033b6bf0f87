// Lists the serial ports that can be a sensor's adapter: the USB serial
// adapters (ttyUSB…), each with the manufacturer text udev gives it. A scan
// costs one listing of the tty class and one stat per adapter; the
// manufacturer is read once per plugged device, not on every scan.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <sys/types.h>

#include <memory>
#include <vector>

#include "ports/serial_port_entry.h"

class UsbSerialScan {
public:
    virtual ~UsbSerialScan() = default;
    // The adapters present now, sorted by location. Not thread-safe.
    virtual QList<SerialPortEntry> List() = 0;
    // How often a manufacturer was looked up (each costs several file reads).
    int ManufacturerLookups() const { return lookups; }

protected:
    // A tty the platform lists: its kernel name and its sysfs path.
    struct ListedTty {
        QString name;
        QByteArray sysfsPath;
    };
    // The listing loop of both flavours: keeps the adapters among `ttys`,
    // describes each new or re-plugged one (a new sysfs device directory),
    // forgets those gone, and sorts by location.
    QList<SerialPortEntry> Collect(const std::vector<ListedTty>& ttys);
    // Fills in an adapter's entry; false while it cannot be described yet
    // (it is left out until then).
    virtual bool Describe(const ListedTty& tty, SerialPortEntry* entry) = 0;

private:
    // What is known of one adapter name; `dev`/`ino` of its sysfs device
    // directory tell a re-plugged device from the old one.
    struct Known {
        dev_t dev = 0;
        ino_t ino = 0;
        SerialPortEntry entry;
    };
    QHash<QString, Known> known;
    int lookups = 0;
};

// Reads sysfs directly: `<sysfsRoot>/class/tty/ttyUSB*`, and the USB device
// above each for its manufacturer string, or its vendor id when it has none
// (as udev names it). For machines without udev, and for tests, which give
// a directory tree of their own as the root.
class SysfsUsbSerialScan final : public UsbSerialScan {
public:
    explicit SysfsUsbSerialScan(QString sysfsRoot = QStringLiteral("/sys"));
    QList<SerialPortEntry> List() override;

private:
    bool Describe(const ListedTty& tty, SerialPortEntry* entry) override;
    QString root;
};

// Whether a udev daemon manages the devices here (desktops; not containers).
bool UdevManagesDevices();

// Through libudev: enumeration of the tty subsystem limited to ttyUSB*, the
// device node and ID_VENDOR from udev's database. Devices udev has not
// finished with are left out until it has (its "add" event follows).
// Null when built without libudev.
std::unique_ptr<UsbSerialScan> MakeUdevUsbSerialScan();

// The scan the program uses: libudev where udev runs, sysfs otherwise.
std::unique_ptr<UsbSerialScan> MakeSystemUsbSerialScan();
