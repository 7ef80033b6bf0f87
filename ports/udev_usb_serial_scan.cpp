// The libudev flavour of the adapter scan (see usb_serial_scan.h).
#include "ports/usb_serial_scan.h"

#ifdef KVZELMO_HAVE_LIBUDEV

#include <QFile>
#include <libudev.h>

namespace {

// Deleter for the three libudev object kinds, so that each unique_ptr drops its reference on every
// return path.
struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

class UdevUsbSerialScan final : public UsbSerialScan {
public:
    explicit UdevUsbSerialScan(udev* context) : context(context) {}

    QList<SerialPortEntry> List() override {
        std::vector<ListedTty> ttys;
        std::unique_ptr<udev_enumerate, UdevUnref> enumerate(udev_enumerate_new(context.get()));
        // The sysname match is a glob, so the prefix plus '*' narrows the enumeration to adapter
        // names; Collect still checks each name itself.
        const QByteArray adapters = QByteArray(kAdapterNamePrefix) + '*';
        // If any setup step fails, ttys stays empty, so Collect reports no adapters and forgets
        // all known ones.
        if (enumerate && udev_enumerate_add_match_subsystem(enumerate.get(), "tty") >= 0 &&
            udev_enumerate_add_match_sysname(enumerate.get(), adapters.constData()) >= 0 &&
            udev_enumerate_scan_devices(enumerate.get()) >= 0) {
            udev_list_entry* entry = nullptr;
            udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
                if (const char* syspath = udev_list_entry_get_name(entry))
                    ttys.push_back({QFile::decodeName(syspath).section(QLatin1Char('/'), -1), QByteArray(syspath)});
            }
        }
        return Collect(ttys);
    }

private:
    bool Describe(const ListedTty& tty, SerialPortEntry* port) override {
        std::unique_ptr<udev_device, UdevUnref> device(
            udev_device_new_from_syspath(context.get(), tty.sysfsPath.constData()));
        if (!device || !udev_device_get_is_initialized(device.get()))
            return false;  // udev is still at work on it
        const char* node = udev_device_get_devnode(device.get());
        const char* vendor = udev_device_get_property_value(device.get(), "ID_VENDOR");
        // Without a device node, the location falls back to "/dev/" plus the kernel name.
        port->systemLocation = node ? QFile::decodeName(node) : QStringLiteral("/dev/") + tty.name;
        // udev writes blanks as '_'; the manufacturer text has them back.
        port->manufacturer = QString::fromUtf8(vendor ? vendor : "").replace(QLatin1Char('_'), QLatin1Char(' '));
        return true;
    }

    // Owns the context from udev_new; its reference is dropped when the scan is destroyed.
    std::unique_ptr<udev, UdevUnref> context;
};

}  // namespace

std::unique_ptr<UsbSerialScan> MakeUdevUsbSerialScan() {
    udev* context = udev_new();
    // A null result makes MakeSystemUsbSerialScan fall back to the sysfs scan.
    if (!context)
        return nullptr;
    return std::make_unique<UdevUsbSerialScan>(context);
}

#else

std::unique_ptr<UsbSerialScan> MakeUdevUsbSerialScan() { return nullptr; }

#endif
