// Port scan candidates and sensor registration on the GUI thread.
#include <QFile>
#include <QLabel>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sensor_test_util.h"
#include "serial/commclass.h"
#include "tools/sim/simulated_sensor.h"
#include "ui/csensoritem.h"
#include "usb_sensor_port.h"
#include "wait_until.h"

namespace {

// A port location pattern with a '#' placeholder, its listed manufacturer, and whether the scan
// should treat it as a sensor adapter.
struct PortCase {
    const char* location;
    const char* manufacturer;
    bool candidate;
};

// A pty under a made-up name in /dev, which no machine has: the scan must
// never open a developer's real adapters.
class FakePort {
public:
    // '#' becomes kvtest<pid>x, so for example /dev/ttyUSB#0 turns into /dev/ttyUSBkvtest1234x0
    // when the pid is 1234. Concurrent runs then never share a name.
    explicit FakePort(const char* pattern)
        : path(QString::fromLatin1(pattern).replace("#", QString("kvtest%1x").arg(getpid()))) {}
    ~FakePort() { QFile::remove(path); }
    // Makes path a symbolic link to the simulated sensor's pty. Until then the listed path does
    // not exist.
    bool Plug() { return QFile::link(QString::fromStdString(sensor.SlavePath()), path); }
    SimulatedSensor sensor;
    const QString path;
};

TEST(PortScanTest, OpensOnlySensorAdaptersRetriesFailedOpensAndDropsVanishedPorts) {
    // In these cases only ttyUSB locations whose manufacturer mentions 1a86 or Prolific are
    // candidates; ACM, S and other makers are not.
    const std::vector<PortCase> cases = {
        {"/dev/ttyUSB#0", "1a86", true},
        {"/dev/ttyUSB#1", "Prolific Technology Inc.", true},
        {"/dev/TTYusb#2", "QinHeng 1A86", true},  // both tests are case-blind
        {"/dev/ttyUSB#3", "FTDI", false},
        {"/dev/ttyACM#0", "1a86", false},
        {"/dev/ttyS#0", "prolific", false},
    };
    kvtest::HomeWindowFixture f;
    std::vector<std::unique_ptr<FakePort>> ports;
    QList<SerialPortEntry> listed;
    for (const PortCase& c : cases) {
        ports.push_back(std::make_unique<FakePort>(c.location));
        listed.append({ports.back()->path, QString::fromLatin1(c.manufacturer)});
    }
    // The scan sees exactly the fake ports in listed, which the test edits later.
    f.window->setSerialPortListSource([&listed] { return listed; });
    // Listed before its device node exists (udev is still at work): the open fails.
    f.window->comPortCheck();
    // First scan: each candidate gets a session even though its open failed with step Open, so a
    // later scan can retry it. Non-candidates get none.
    for (size_t i = 0; i < cases.size(); ++i) {
        CommClass* failed = f.window->commPortMap.value(ports[i]->path);
        EXPECT_EQ(failed != nullptr, cases[i].candidate) << cases[i].location;
        if (failed) {
            EXPECT_EQ(failed->LastFailure().step, SerialFailure::Step::Open) << cases[i].location;
        }
    }

    for (auto& port : ports)
        ASSERT_TRUE(port->Plug()) << "needs a writable /dev";
    f.window->comPortCheck();  // tried again, and now it opens
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(f.window->commPortMap.contains(ports[i]->path), cases[i].candidate) << cases[i].location;
    // Each opened candidate sends at least one request within 5 s. Non-candidates are never
    // written to.
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].candidate)
            EXPECT_TRUE(ports[i]->sensor.WaitForRequests(1, std::chrono::seconds(5))) << cases[i].location;
        else
            EXPECT_EQ(ports[i]->sensor.RequestsSeen(), 0) << cases[i].location;
    }

    // A working session stays while its port is listed.
    CommClass* kept = f.window->commPortMap.value(ports[0]->path);
    f.window->comPortCheck();
    EXPECT_EQ(f.window->commPortMap.value(ports[0]->path), kept);
    // Three candidates, and the rescan kept the same session object rather than reopening it.
    EXPECT_EQ(f.window->commPortMap.size(), 3);

    // Dropping the first port from the list removes its session, leaving 2.
    listed.removeFirst();
    f.window->comPortCheck();
    EXPECT_FALSE(f.window->commPortMap.contains(ports[0]->path));
    EXPECT_EQ(f.window->commPortMap.size(), 2);
}

TEST(RegistrationTest, RepeatedReportKeepsOneIconWithItsRecord) {
    kvtest::HomeWindowFixture f;
    f.AddDisplay("DP-1");
    // This device id gives the id string 12345670 used in the ini key below.
    RegDeviceParam first = kvtest::MakeParam(0x07060504030201, 7, 0x580);
    first.instanceNumber = 1;
    f.window->createSensorDevice(&first);
    ASSERT_EQ(f.window->sensorBmpList.size(), 1);
    CMySensorBmp* icon = f.window->sensorBmpList.first();
    // The icon counts as shown whenever the window itself is.
    EXPECT_TRUE(icon->isVisible() || !f.window->isVisible());
    EXPECT_FALSE(icon->isHidden());
    EXPECT_TRUE(f.window->noSensorLabel->isHidden());
    EXPECT_EQ(icon->GetLinkedDisplay(), f.window->displayBmpList.first());
    icon->lastDirection = 2;

    kvtest::SetIniValue("sensorID_12345670", true);  // not re-read for an existing icon
    RegDeviceParam again = first;
    again.instanceNumber = 5;
    again.modelCode = 6;
    // A second report with the same id keeps the icon and takes the new instance number, but not
    // the new model code. lastDirection and the disabled state stay as they were.
    f.window->createSensorDevice(&again);

    ASSERT_EQ(f.window->sensorBmpList.size(), 1);
    EXPECT_EQ(f.window->sensorBmpList.first(), icon);
    EXPECT_EQ(icon->instanceNumber, 5u);
    EXPECT_EQ(icon->lastDirection, 2);
    EXPECT_FALSE(icon->GetSensorItem()->disabled);
    EXPECT_EQ(icon->GetSensorItem()->modelCode, 7);
}

TEST(RegistrationTest, ReportFromAReceiveThreadCreatesTheIconOnTheGuiThread) {
    kvtest::HomeWindowFixture f;
    kvtest::UsbSensorPort port(0x0102);
    ASSERT_TRUE(port.Linked());
    f.window->setSerialPortListSource([&port] { return QList<SerialPortEntry>{{port.path, "1a86"}}; });
    f.window->comPortCheck();
    ASSERT_TRUE(port.sensor.WaitForReplies(1, std::chrono::seconds(5)));
    ASSERT_EVENTUALLY_EQ(f.window->sensorBmpList.size(), 1);
    CMySensorBmp* icon = f.window->sensorBmpList.first();
    EXPECT_EQ(icon->GetIDString(), "21000000");
    // The report comes from a receive thread, yet the icon must live on the window's thread.
    EXPECT_EQ(icon->thread(), f.window->thread());
}

// The port goes between the session's report and its arrival on the GUI
// thread: the report must not leave an icon that nothing removes any more.
TEST(RegistrationTest, ReportArrivingAfterItsPortVanishedMakesNoIcon) {
    kvtest::HomeWindowFixture f;
    kvtest::UsbSensorPort port(0x0102);
    ASSERT_TRUE(port.Linked());
    bool listed = true;
    f.window->setSerialPortListSource([&] {
        return listed ? QList<SerialPortEntry>{{port.path, "1a86"}} : QList<SerialPortEntry>{};
    });
    f.window->comPortCheck();
    ASSERT_EQ(f.window->commPortMap.size(), 1);
    CommClass* session = f.window->commPortMap.first();
    // Wait without running the event loop, so the report stays queued.
    for (int i = 0; i < 500 && !session->IsRegistered(); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(session->IsRegistered());

    listed = false;
    // The port is unlisted, so its session goes before the queued report is handled. When the
    // report arrives during qWait it must create no icon.
    f.window->comPortCheck();
    ASSERT_TRUE(f.window->commPortMap.isEmpty());
    QTest::qWait(200);  // the queued report arrives now
    EXPECT_TRUE(f.window->sensorBmpList.isEmpty());
}

struct ModelCase {
    std::vector<std::pair<uint8_t, uint16_t>> sensors;  // model code, function bits
    uint32_t modelId;
    uint16_t functionBits;
};

// The model id is the largest model code when that code is 6, 7 or 8, and 0 otherwise; function
// bits are ORed over all sensors. For example, 7 and 8 give 8 and 0x100|0x010 = 0x110, while 8 and
// 9 give 0.
TEST(RegistrationTest, ModelCodeIsTheLargestWhenItIsSixToEight) {
    const std::vector<ModelCase> cases = {
        {{{6, 0x001}}, 6, 0x001},
        {{{7, 0x100}, {8, 0x010}}, 8, 0x110},
        {{{8, 0x001}, {9, 0x002}}, 0, 0x003},  // largest is 9: not a known model
        {{{2, 0x000}, {5, 0x800}}, 0, 0x800},
    };
    for (const ModelCase& c : cases) {
        kvtest::HomeWindowFixture f;
        // Preset to 77, so each case shows that registration overwrites it.
        gCurrentDeviceModelID = 77;
        // Ids 258, 259, ... are distinct, so each sensor makes its own icon.
        int64_t id = 258;
        for (const auto& sensor : c.sensors) {
            RegDeviceParam param = kvtest::MakeParam(id++, sensor.first, sensor.second);
            f.window->createSensorDevice(&param);
        }
        EXPECT_EQ(gCurrentDeviceModelID.load(), c.modelId);
        EXPECT_EQ(f.window->moduleFunctionBits, c.functionBits);
    }
    // Reset the global so later tests start from 0.
    gCurrentDeviceModelID = 0;
}

}  // namespace
