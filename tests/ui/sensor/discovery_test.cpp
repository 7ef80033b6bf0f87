// Port scan candidates and sensor registration on the GUI thread.
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "sensor_test_util.h"
#include "ui/csensoritem.h"
#include "wait_until.h"

namespace {

struct PortCase {
    const char* location;
    const char* manufacturer;
    bool candidate;
};

TEST(PortScanTest, OpensASessionOnlyForSensorAdaptersAndDropsVanishedOnes) {
    const std::vector<PortCase> ports = {
        {"/dev/ttyUSB0", "1a86", true},
        {"/dev/ttyUSB1", "Prolific Technology Inc.", true},
        {"/dev/TTYusb2", "QinHeng 1A86", true},  // both tests are case-blind
        {"/dev/ttyUSB3", "FTDI", false},
        {"/dev/ttyACM0", "1a86", false},
        {"/dev/ttyS0", "prolific", false},
        {"/dev/usb/ttyUSB4", "1a86", false},
    };
    kvtest::HomeWindowFixture f;
    QList<SerialPortEntry> listed;
    for (const PortCase& p : ports)
        listed.append({QString::fromLatin1(p.location), QString::fromLatin1(p.manufacturer)});
    f.window->setSerialPortListSource([&listed] { return listed; });

    f.window->comPortCheck();
    for (const PortCase& p : ports)
        EXPECT_EQ(f.window->commPortMap.contains(QString::fromLatin1(p.location)), p.candidate) << p.location;

    // A session stays while its port is listed, even though it never opened.
    CommClass* kept = f.window->commPortMap.value("/dev/ttyUSB0");
    f.window->comPortCheck();
    EXPECT_EQ(f.window->commPortMap.value("/dev/ttyUSB0"), kept);
    EXPECT_EQ(f.window->commPortMap.size(), 3);

    listed.removeFirst();
    f.window->comPortCheck();
    EXPECT_FALSE(f.window->commPortMap.contains("/dev/ttyUSB0"));
    EXPECT_EQ(f.window->commPortMap.size(), 2);
}

TEST(RegistrationTest, RepeatedReportKeepsOneIconWithItsRecord) {
    kvtest::HomeWindowFixture f;
    f.AddDisplay("DP-1");
    RegDeviceParam first = kvtest::MakeParam(0x07060504030201, 7, 0x580);
    first.instanceNumber = 1;
    f.window->createSensorDevice(&first);
    ASSERT_EQ(f.window->sensorBmpList.size(), 1);
    CMySensorBmp* icon = f.window->sensorBmpList.first();
    EXPECT_TRUE(icon->isVisible() || !f.window->isVisible());
    EXPECT_FALSE(icon->isHidden());
    EXPECT_TRUE(f.window->noSensorLabel->isHidden());
    EXPECT_EQ(icon->GetLinkedDisplay(), f.window->displayBmpList.first());
    icon->lastDirection = 2;

    kvtest::SetIniValue("sensorID_12345670", true);  // not re-read for an existing icon
    RegDeviceParam again = first;
    again.instanceNumber = 5;
    again.modelCode = 6;
    f.window->createSensorDevice(&again);

    ASSERT_EQ(f.window->sensorBmpList.size(), 1);
    EXPECT_EQ(f.window->sensorBmpList.first(), icon);
    EXPECT_EQ(icon->instanceNumber, 5u);
    EXPECT_EQ(icon->lastDirection, 2);
    EXPECT_FALSE(icon->GetSensorItem()->disabled);
    EXPECT_EQ(icon->GetSensorItem()->modelCode, 7);
}

TEST(RegistrationTest, SignalFromAnotherThreadCreatesTheIconOnTheGuiThread) {
    kvtest::HomeWindowFixture f;
    std::thread receive([&] { f.window->reg_Device_Info_Call_Back(0, 3, 258, 0, 8, 0x12); });
    receive.join();
    EXPECT_TRUE(f.window->sensorBmpList.isEmpty());  // queued, not run on the caller's thread
    ASSERT_EVENTUALLY_EQ(f.window->sensorBmpList.size(), 1);
    CMySensorBmp* icon = f.window->sensorBmpList.first();
    EXPECT_EQ(icon->GetIDString(), "21000000");
    EXPECT_EQ(icon->instanceNumber, 3u);
    EXPECT_EQ(icon->thread(), f.window->thread());
}

struct ModelCase {
    std::vector<std::pair<uint8_t, uint16_t>> sensors;  // model code, function bits
    uint32_t modelId;
    uint16_t functionBits;
};

TEST(RegistrationTest, ModelCodeIsTheLargestWhenItIsSixToEight) {
    const std::vector<ModelCase> cases = {
        {{{6, 0x001}}, 6, 0x001},
        {{{7, 0x100}, {8, 0x010}}, 8, 0x110},
        {{{8, 0x001}, {9, 0x002}}, 0, 0x003},  // largest is 9: not a known model
        {{{2, 0x000}, {5, 0x800}}, 0, 0x800},
    };
    for (const ModelCase& c : cases) {
        kvtest::HomeWindowFixture f;
        gCurrentDeviceModelID = 77;
        int64_t id = 258;
        for (const auto& sensor : c.sensors) {
            RegDeviceParam param = kvtest::MakeParam(id++, sensor.first, sensor.second);
            f.window->createSensorDevice(&param);
        }
        EXPECT_EQ(gCurrentDeviceModelID.load(), c.modelId);
        EXPECT_EQ(f.window->moduleFunctionBits, c.functionBits);
    }
    gCurrentDeviceModelID = 0;
}

}  // namespace
