// Hot-plug without polls: with both polling timers stopped, an adapter or a
// watched port path that appears is opened and its sensor registered, and
// one that goes is forgotten, carried by the port events alone.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "e2e_util.h"
#include "ports/port_events.h"
#include "ports/usb_serial_scan.h"
#include "wait_until.h"

namespace {

using kvtest::SensorPort;

class EventsOnlyWindow {
public:
    EventsOnlyWindow() : window(std::make_unique<KVHomeWindow>()) {
        pgHomeWindow = window.get();
        window->displayRefreshTimer->stop();
        window->comPortCheckTimer->stop();
    }
    ~EventsOnlyWindow() {
        window.reset();
        pgHomeWindow = nullptr;
    }
    kvtest::TempWorkDir workDir;
    std::unique_ptr<KVHomeWindow> window;
};

TEST(HotplugE2eTest, AnAdapterIsOpenedAndForgottenWithoutAnyPoll) {
    if (UdevManagesDevices())
        GTEST_SKIP() << "udev reports adapters here, and a link in /dev is not one to it";
    EventsOnlyWindow f;
    ASSERT_TRUE(f.window->portEvents && f.window->portEvents->IsListening());
    std::unique_ptr<SensorPort> port;
    // Lists the simulated adapter while its /dev node exists, as sysfs would.
    f.window->setSerialPortListSource([&port] {
        QList<SerialPortEntry> ports;
        if (port && QFileInfo::exists(port->path))
            ports.append({port->path, QStringLiteral("1a86")});
        return ports;
    });

    port = std::make_unique<SensorPort>(0x0A0B0C0D0E0F01);
    ASSERT_TRUE(port->Linked()) << "needs root to make " << port->path.toStdString();
    ASSERT_EVENTUALLY_EQ(f.window->sensorBmpList.size(), 1);
    EXPECT_EQ(f.window->sensorBmpList.first()->GetIDString(), port->IdString());

    port.reset();  // unplugged: the node goes
    ASSERT_EVENTUALLY_EQ(f.window->sensorBmpList.size(), 0);
    EXPECT_TRUE(f.window->commPortMap.isEmpty());
}

TEST(HotplugE2eTest, AWatchedPathIsOpenedAndForgottenWithoutAnyPoll) {
    EventsOnlyWindow f;
    f.window->setSerialPortListSource([] { return QList<SerialPortEntry>(); });
    QTemporaryDir dir;
    // Its directory does not exist yet, as /dev/serial/by-id before the first plug.
    const QString byId = dir.filePath("serial/by-id");
    const QString path = byId + "/usb-zelmo-if00-port0";
    f.window->setWatchedPorts({path});

    SimulatedSensor sensor(kvtest::UsbSensorPort::Identity(0x0A0B0C0D0E0F02));
    ASSERT_TRUE(QDir().mkpath(byId));
    ASSERT_TRUE(QFile::link(QString::fromStdString(sensor.SlavePath()), path));
    ASSERT_EVENTUALLY_EQ(f.window->sensorBmpList.size(), 1);
    EXPECT_TRUE(f.window->commPortMap.contains(path));

    ASSERT_TRUE(QFile::remove(path));  // unplugged
    ASSERT_EVENTUALLY_EQ(f.window->sensorBmpList.size(), 0);
    EXPECT_TRUE(f.window->commPortMap.isEmpty());
}

}  // namespace
