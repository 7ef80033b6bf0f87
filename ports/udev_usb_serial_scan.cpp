// The libudev flavour of the adapter scan (see usb_serial_scan.h).
#include "ports/usb_serial_scan.h"

#ifdef KVZELMO_HAVE_LIBUDEV

#include <QFile>
#include <QSet>
#include <libudev.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

class UdevUsbSerialScan final : public UsbSerialScan {
public:
    explicit UdevUsbSerialScan(udev* context) : context(context) {}

    QList<SerialPortEntry> List() override {
        QList<SerialPortEntry> ports;
        std::unique_ptr<udev_enumerate, UdevUnref> enumerate(udev_enumerate_new(context.get()));
        if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
            udev_enumerate_add_match_sysname(enumerate.get(), "ttyUSB*") < 0 ||
            udev_enumerate_scan_devices(enumerate.get()) < 0) {
            return ports;
        }
        QSet<QString> present;
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
            const char* syspath = udev_list_entry_get_name(entry);
            struct stat device {};
            if (!syspath || stat(syspath, &device) != 0)
                continue;
            const QString name = QFile::decodeName(syspath).section(QLatin1Char('/'), -1);
            auto it = known.find(name);
            if (it == known.end() || it->dev != device.st_dev || it->ino != device.st_ino) {
                Known fresh;
                if (!Describe(syspath, &fresh.entry))
                    continue;  // udev is still at work on it
                fresh.dev = device.st_dev;
                fresh.ino = device.st_ino;
                it = known.insert(name, fresh);
            }
            present.insert(name);
            ports.append(it->entry);
        }
        for (auto it = known.begin(); it != known.end();)
            it = present.contains(it.key()) ? std::next(it) : known.erase(it);
        std::sort(ports.begin(), ports.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
            return a.systemLocation < b.systemLocation;
        });
        return ports;
    }

private:
    bool Describe(const char* syspath, SerialPortEntry* port) {
        ++lookups;
        std::unique_ptr<udev_device, UdevUnref> device(udev_device_new_from_syspath(context.get(), syspath));
        if (!device || !udev_device_get_is_initialized(device.get()))
            return false;
        const char* node = udev_device_get_devnode(device.get());
        const char* vendor = udev_device_get_property_value(device.get(), "ID_VENDOR");
        port->systemLocation = node ? QFile::decodeName(node)
                                    : QStringLiteral("/dev/") + QFile::decodeName(udev_device_get_sysname(device.get()));
        // udev writes blanks as '_'; the manufacturer text has them back.
        port->manufacturer = QString::fromUtf8(vendor ? vendor : "").replace(QLatin1Char('_'), QLatin1Char(' '));
        return true;
    }

    std::unique_ptr<udev, UdevUnref> context;
};

}  // namespace

std::unique_ptr<UsbSerialScan> MakeUdevUsbSerialScan() {
    udev* context = udev_new();
    if (!context)
        return nullptr;
    return std::make_unique<UdevUsbSerialScan>(context);
}

#else

std::unique_ptr<UsbSerialScan> MakeUdevUsbSerialScan() { return nullptr; }

#endif
