// A directory tree that looks like a machine's sysfs for a table of ttys:
// the scan can be pointed at it, or it can be bind-mounted over /sys in a
// private mount namespace so that QSerialPortInfo reads it as the real
// thing. (libudev cannot: it refuses a /sys that is not sysfs.)
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace kvtest {

struct FixtureTty {
    enum Kind { UsbSerial, UsbAcm, Platform, Virtual };
    const char* name;          // ttyUSB0, ttyACM0, ttyS0, tty0
    Kind kind;
    const char* manufacturer;  // USB manufacturer string; null: the device has none
    const char* idVendor;      // USB vendor id, four hex digits
};

class SysfsFixture {
public:
    explicit SysfsFixture(const std::vector<FixtureTty>& ttys);
    bool isValid() const { return ok; }
    QString root() const { return dir.path(); }     // holds sys/
    QString sysfsRoot() const { return dir.path() + "/sys"; }
    // Adds (or, after Remove, plugs anew) one tty; false on a file error.
    bool Add(const FixtureTty& tty);
    bool Remove(const char* name);

private:
    QTemporaryDir dir;
    int nextUsbPort = 1;
    bool ok = true;
};

}  // namespace kvtest
