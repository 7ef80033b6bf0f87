/*
 * Lists the USB serial adapters and keeps what is known of each one between scans. Each flavour
 * lists the ttys its own way and describes one adapter through Describe. Collect is the loop both
 * flavours share: it keeps a map from adapter name to that adapter's sysfs dev/ino and its entry,
 * and it looks an adapter up again only when the name is new or that identity has changed. Names
 * missing from a scan are forgotten. MakeSystemUsbSerialScan picks libudev when udev's control
 * socket exists and a context can be made, and sysfs otherwise.
 */
#include "ports/usb_serial_scan.h"

#include <QFile>
#include <QSet>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

QString ReadAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 512 bytes are read, and whitespace is collapsed, so the trailing newline of a sysfs
    // attribute is dropped; a file that cannot be opened gives an empty string.
    return QString::fromUtf8(file.read(512)).simplified();
}

QString RealPath(const QString& path) {
    char resolved[PATH_MAX];
    if (!realpath(QFile::encodeName(path).constData(), resolved))
        return QString();
    return QFile::decodeName(resolved);
}

// The USB device above a tty in sysfs is the first ancestor directory with
// an idVendor attribute (its interfaces have none). udev names a device by
// its manufacturer string, or by its vendor id when it has none.
QString UsbManufacturer(const QString& root, const QString& ttyPath) {
    // Both paths are resolved, so the class/tty symlink leads into the device tree and the prefix
    // test compares like with like.
    QString dir = RealPath(ttyPath);
    const QString top = RealPath(root);
    // The walk climbs one path component per turn and stops once it reaches the sysfs root or
    // leaves it, giving an empty manufacturer.
    while (dir.length() > top.length() && dir.startsWith(top)) {
        if (access(QFile::encodeName(dir + QStringLiteral("/idVendor")).constData(), F_OK) == 0) {
            const QString maker = ReadAttribute(dir + QStringLiteral("/manufacturer"));
            return maker.isEmpty() ? ReadAttribute(dir + QStringLiteral("/idVendor")) : maker;
        }
        dir.truncate(dir.lastIndexOf(QLatin1Char('/')));
    }
    return QString();
}

bool SortByLocation(const SerialPortEntry& a, const SerialPortEntry& b) {
    return a.systemLocation < b.systemLocation;
}

}  // namespace

QList<SerialPortEntry> UsbSerialScan::Collect(const std::vector<ListedTty>& ttys) {
    QList<SerialPortEntry> ports;
    QSet<QString> present;
    for (const ListedTty& tty : ttys) {
        if (!IsAdapterName(tty.name))
            continue;
        struct stat device {};
        // stat follows the class symlink, so dev/ino identify the device directory; a new
        // directory after a re-plug gives a new identity.
        if (stat(tty.sysfsPath.constData(), &device) != 0)
            continue;  // gone while we looked
        auto it = known.find(tty.name);
        // A known name whose identity changed counts as a re-plugged device and is described
        // again; lookups counts every attempt, including the ones whose Describe fails.
        if (it == known.end() || it->dev != device.st_dev || it->ino != device.st_ino) {
            ++lookups;
            Known fresh;
            // A tty that cannot be described yet is skipped. Because it is not in present, any
            // older entry for that name is erased below.
            if (!Describe(tty, &fresh.entry))
                continue;
            fresh.dev = device.st_dev;
            fresh.ino = device.st_ino;
            it = known.insert(tty.name, fresh);
        }
        present.insert(tty.name);
        ports.append(it->entry);
    }
    // Names absent from this listing are erased, so an adapter that comes back later is described
    // anew.
    for (auto it = known.begin(); it != known.end();)
        it = present.contains(it.key()) ? std::next(it) : known.erase(it);
    std::sort(ports.begin(), ports.end(), SortByLocation);
    return ports;
}

SysfsUsbSerialScan::SysfsUsbSerialScan(QString sysfsRoot) : root(std::move(sysfsRoot)) {}

QList<SerialPortEntry> SysfsUsbSerialScan::List() {
    std::vector<ListedTty> ttys;
    const QString classDir = root + QStringLiteral("/class/tty/");
    // A class directory that cannot be opened gives an empty listing; "." and ".." are listed as
    // well and are left to Collect's name check.
    if (std::unique_ptr<DIR, DirCloser> dir{opendir(QFile::encodeName(classDir).constData())}) {
        while (const dirent* entry = readdir(dir.get())) {
            const QString name = QFile::decodeName(entry->d_name);
            ttys.push_back({name, QFile::encodeName(classDir + name)});
        }
    }
    return Collect(ttys);
}

bool SysfsUsbSerialScan::Describe(const ListedTty& tty, SerialPortEntry* entry) {
    *entry = SerialPortEntry{QStringLiteral("/dev/") + tty.name, UsbManufacturer(root, QFile::decodeName(tty.sysfsPath))};
    return true;
}

bool UdevManagesDevices() {
    // udevd creates its control socket here; a container without it has an
    // empty udev database, so libudev would know no vendor.
    return access("/run/udev/control", F_OK) == 0;
}

std::unique_ptr<UsbSerialScan> MakeSystemUsbSerialScan() {
    // libudev is used only if the control socket exists and a context can be created.
    if (UdevManagesDevices()) {
        if (std::unique_ptr<UsbSerialScan> udev = MakeUdevUsbSerialScan())
            return udev;
    }
    return std::make_unique<SysfsUsbSerialScan>();
}
