// The adapter scan against sysfs fixtures: the adapters it finds, the same as
// QSerialPortInfo's on the same tree, and a manufacturer read once per
// plugged device.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ports/usb_serial_scan.h"
#include "sysfs_fixture.h"

namespace {

using kvtest::FixtureTty;

struct AdapterCase {
    FixtureTty tty;
    const char* manufacturer;  // the text the scan gives it
    bool sensorAdapter;
};

// A desktop's mix: CH340s (which carry no manufacturer string: udev and the
// scan name them by their vendor id), Prolifics, other USB adapters, a
// CDC-ACM device, the board's UART and virtual consoles.
const std::vector<AdapterCase> kAdapters = {
    {{"ttyUSB0", FixtureTty::UsbSerial, nullptr, "1a86"}, "1a86", true},
    {{"ttyUSB1", FixtureTty::UsbSerial, "Prolific Technology Inc.", "067b"}, "Prolific Technology Inc.", true},
    {{"ttyUSB2", FixtureTty::UsbSerial, "FTDI", "0403"}, "FTDI", false},
    {{"ttyUSB3", FixtureTty::UsbSerial, "QinHeng Electronics", "1a86"}, "QinHeng Electronics", false},
    {{"ttyUSB10", FixtureTty::UsbSerial, "PROLIFIC", "067b"}, "PROLIFIC", true},
    {{"ttyUSB11", FixtureTty::UsbSerial, nullptr, "10c4"}, "10c4", false},
    {{"ttyACM0", FixtureTty::UsbAcm, nullptr, "1a86"}, nullptr, false},
    {{"ttyS0", FixtureTty::Platform, nullptr, nullptr}, nullptr, false},
    {{"tty0", FixtureTty::Virtual, nullptr, nullptr}, nullptr, false},
};

std::vector<FixtureTty> Ttys() {
    std::vector<FixtureTty> ttys;
    for (const AdapterCase& c : kAdapters)
        ttys.push_back(c.tty);
    return ttys;
}

using PortMap = std::map<QString, QString>;  // location -> manufacturer

PortMap AsMap(const QList<SerialPortEntry>& ports) {
    PortMap map;
    for (const SerialPortEntry& port : ports)
        map[port.systemLocation] = port.manufacturer;
    return map;
}

QStringList Candidates(const PortMap& ports) {
    QStringList found;
    for (const auto& port : ports)
        if (IsSensorAdapter({port.first, port.second}))
            found.append(port.first);
    return found;
}

TEST(UsbSerialScanTest, ListsEveryUsbSerialAdapterWithUdevsManufacturerText) {
    kvtest::SysfsFixture fixture(Ttys());
    ASSERT_TRUE(fixture.isValid());
    SysfsUsbSerialScan scan(fixture.sysfsRoot());
    const PortMap listed = AsMap(scan.List());

    PortMap expected;
    QStringList sensors;
    for (const AdapterCase& c : kAdapters) {
        if (c.manufacturer)
            expected[QString("/dev/") + c.tty.name] = c.manufacturer;
        if (c.sensorAdapter)
            sensors.append(QString("/dev/") + c.tty.name);
    }
    EXPECT_EQ(listed, expected);
    sensors.sort();
    EXPECT_EQ(Candidates(listed), sensors);
}

// QSerialPortInfo reads the real /sys, so it runs in a private mount
// namespace with the fixture mounted over it (root only). There it reads
// sysfs itself, as on a machine without udev, and so names a USB device
// without a manufacturer string by nothing; on a desktop it takes udev's
// text, which for such a device is its vendor id: that is the name the
// scan gives it everywhere.
TEST(UsbSerialScanTest, FindsTheSameAdaptersAsQSerialPortInfo) {
    kvtest::SysfsFixture fixture(Ttys());
    ASSERT_TRUE(fixture.isValid());
    QProcess tool;
    tool.start("unshare", {"--mount", "--propagation", "private", "sh", "-c",
                           "mount --bind \"$1/sys\" /sys && exec \"$2\"", "sh", fixture.root(),
                           LIST_SERIAL_PORTS_TOOL});
    ASSERT_TRUE(tool.waitForFinished(30000));
    if (tool.exitCode() != 0)
        GTEST_SKIP() << "no private mount namespace here: " << tool.readAllStandardError().toStdString();

    const QByteArray output = tool.readAllStandardOutput();
    std::map<QString, PortMap> byHow;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3)
            byHow[QString::fromUtf8(fields[0])][QString::fromUtf8(fields[1])] = QString::fromUtf8(fields[2]);
    }
    ASSERT_FALSE(byHow["qt"].empty()) << "QSerialPortInfo saw nothing of the fixture:\n" << output.toStdString();

    PortMap qtNamedAsUdev;  // QSerialPortInfo's ttyUSB ports, as it names them under udev
    for (const auto& port : byHow["qt"]) {
        if (!port.first.startsWith("/dev/ttyUSB"))
            continue;
        QString maker = port.second;
        for (const AdapterCase& c : kAdapters)
            if (maker.isEmpty() && port.first == QString("/dev/") + c.tty.name)
                maker = c.tty.idVendor;
        qtNamedAsUdev[port.first] = maker;
    }
    SysfsUsbSerialScan scan(fixture.sysfsRoot());
    const PortMap outside = AsMap(scan.List());

    EXPECT_EQ(outside, qtNamedAsUdev);
    EXPECT_EQ(byHow["sysfs"], qtNamedAsUdev) << "the scan reading the mounted fixture as /sys";
    EXPECT_EQ(Candidates(outside), QStringList({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB10"}));
}

TEST(UsbSerialScanTest, ReadsTheManufacturerOncePerPluggedDevice) {
    kvtest::SysfsFixture fixture({{"ttyUSB0", FixtureTty::UsbSerial, nullptr, "1a86"},
                                  {"ttyS0", FixtureTty::Platform, nullptr, nullptr}});
    ASSERT_TRUE(fixture.isValid());
    SysfsUsbSerialScan scan(fixture.sysfsRoot());

    EXPECT_EQ(AsMap(scan.List()), PortMap({{"/dev/ttyUSB0", "1a86"}}));
    EXPECT_EQ(AsMap(scan.List()), PortMap({{"/dev/ttyUSB0", "1a86"}}));
    EXPECT_EQ(scan.ManufacturerLookups(), 1);

    // Another adapter under the same name between two scans is read anew.
    ASSERT_TRUE(fixture.Remove("ttyUSB0"));
    ASSERT_TRUE(fixture.Add({"ttyUSB0", FixtureTty::UsbSerial, "Prolific Technology Inc.", "067b"}));
    EXPECT_EQ(AsMap(scan.List()), PortMap({{"/dev/ttyUSB0", "Prolific Technology Inc."}}));
    EXPECT_EQ(scan.ManufacturerLookups(), 2);

    // Unplugged, then plugged again: a new device, read again.
    ASSERT_TRUE(fixture.Remove("ttyUSB0"));
    EXPECT_TRUE(scan.List().isEmpty());
    ASSERT_TRUE(fixture.Add({"ttyUSB0", FixtureTty::UsbSerial, nullptr, "1a86"}));
    EXPECT_EQ(AsMap(scan.List()), PortMap({{"/dev/ttyUSB0", "1a86"}}));
    EXPECT_EQ(scan.ManufacturerLookups(), 3);
}

TEST(UsbSerialScanTest, NoSysfsMeansNoAdapters) {
    SysfsUsbSerialScan scan("/nonexistent-sysfs");
    EXPECT_TRUE(scan.List().isEmpty());
}

}  // namespace
