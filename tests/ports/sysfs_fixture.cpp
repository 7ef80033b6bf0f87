/*
 * Builds a fake sysfs tree under a temporary directory. Each tty gets a device directory holding
 * uevent and dev files, placed under a parent chosen by its kind. It also gets a subsystem link
 * back to class/tty and a class/tty entry pointing at it, all as relative links. Add may also run
 * after construction, and Remove takes one tty away again.
 */
#include "sysfs_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvtest {

namespace {

// True only when the file opens and every byte is written; a short write counts as a failure.
bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The link stores its target relative to the link's own directory, so the tree still resolves
// after being bind-mounted over /sys.
bool RelativeLink(const QString& target, const QString& link) {
    return QFile::link(QFileInfo(link).dir().relativeFilePath(target), link);
}

struct Numbers {
    int major;
    int minor;
};

// Takes the number after the leading letters and picks the major by prefix: ttyUSB10 gives 188:10,
// ttyACM0 166:0, ttyS1 4:65, and tty0 or any other name 4 with its own number.
Numbers DeviceNumbers(const QString& name) {
    const int index = QString(name).remove(QRegExp("^[a-zA-Z]+")).toInt();
    if (name.startsWith("ttyUSB"))
        return {188, index};
    if (name.startsWith("ttyACM"))
        return {166, index};
    if (name.startsWith("ttyS"))
        return {4, 64 + index};
    return {4, index};
}

}  // namespace

SysfsFixture::SysfsFixture(const std::vector<FixtureTty>& ttys) {
    ok = dir.isValid() && QDir().mkpath(sysfsRoot() + "/class/tty") && QDir().mkpath(sysfsRoot() + "/bus");
    // Once ok is false, the && skips every later Add.
    for (const FixtureTty& tty : ttys)
        ok = ok && Add(tty);
}

bool SysfsFixture::Add(const FixtureTty& tty) {
    const QString sys = sysfsRoot();
    const QString name = QString::fromLatin1(tty.name);
    QString parent;  // the device the tty hangs under
    if (tty.kind == FixtureTty::UsbSerial || tty.kind == FixtureTty::UsbAcm) {
        // Each USB tty takes a fresh port number, so one added again after Remove sits under a new
        // device path, as after a new plug.
        const QString usb = QString("%1/devices/pci0000:00/0000:00:14.0/usb1/1-%2").arg(sys).arg(nextUsbPort);
        const QString iface = QString("%1/1-%2:1.0").arg(usb).arg(nextUsbPort++);
        if (!QDir().mkpath(iface) ||
            !WriteFile(usb + "/uevent", "DEVTYPE=usb_device\nDRIVER=usb\nPRODUCT=" + QByteArray(tty.idVendor) + "/7523/254\n") ||
            !WriteFile(usb + "/idVendor", QByteArray(tty.idVendor) + "\n") ||
            !WriteFile(usb + "/idProduct", "7523\n") || !WriteFile(usb + "/product", "USB Serial\n") ||
            !WriteFile(iface + "/uevent", "DEVTYPE=usb_interface\nDRIVER=" +
                                              QByteArray(tty.kind == FixtureTty::UsbAcm ? "cdc_acm" : "ch341") + "\n"))
            return false;
        if (tty.manufacturer && !WriteFile(usb + "/manufacturer", QByteArray(tty.manufacturer) + "\n"))
            return false;
        parent = iface;
        // Only usb-serial adapters get a port device between the interface and the tty; a CDC-ACM
        // tty hangs straight under the interface.
        if (tty.kind == FixtureTty::UsbSerial) {
            parent = iface + "/" + name;  // the usb-serial port device
            if (!QDir().mkpath(parent) || !WriteFile(parent + "/uevent", "DRIVER=ch341-uart\n"))
                return false;
        }
    } else if (tty.kind == FixtureTty::Platform) {
        parent = sys + "/devices/platform/serial8250";
        if (!QDir().mkpath(parent) || !WriteFile(parent + "/uevent", "DRIVER=serial8250\n"))
            return false;
    } else {
        parent = sys + "/devices/virtual";
    }

    const Numbers numbers = DeviceNumbers(name);
    const QString device = parent + "/tty/" + name;
    const QByteArray uevent =
        QString("MAJOR=%1\nMINOR=%2\nDEVNAME=%3\n").arg(numbers.major).arg(numbers.minor).arg(name).toLatin1();
    return QDir().mkpath(device) && WriteFile(device + "/uevent", uevent) &&
           WriteFile(device + "/dev", QString("%1:%2\n").arg(numbers.major).arg(numbers.minor).toLatin1()) &&
           RelativeLink(sys + "/class/tty", device + "/subsystem") &&
           (tty.kind == FixtureTty::Virtual || RelativeLink(parent, device + "/device")) &&
           RelativeLink(device, sys + "/class/tty/" + name);
}

bool SysfsFixture::Remove(const char* name) {
    const QString link = sysfsRoot() + "/class/tty/" + name;
    // Follows the class/tty link to the device directory; the result is empty when no such tty
    // exists.
    const QString device = QFileInfo(link).canonicalFilePath();
    if (device.isEmpty() || !QFile::remove(link))
        return false;
    // The whole USB device goes for a USB tty, as on an unplug.
    QString gone = device;
    // For .../usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0 the cut falls at the slash after 1-2, leaving
    // .../usb1/1-2; other ttys lose only their own directory, so serial8250 stays.
    const int usb = device.indexOf("/usb1/");
    if (usb >= 0)
        gone = device.left(device.indexOf('/', usb + 6));
    return QDir(gone).removeRecursively();
}

}  // namespace kvtest
