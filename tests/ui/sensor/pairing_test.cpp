// Pairing sensors with displays from the stored "sensorMap_" entries.
#include <QLabel>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "sensor_test_util.h"

namespace {

// Sensors by their position in the list: ids 258, 259, 260 -> "21000000", "31000000", "41000000".
const int64_t kIds[] = {258, 259, 260};
const char* const kTexts[] = {"21000000", "31000000", "41000000"};

// One start-up case. `stored` seeds sensorMap_ entries before anything is added, and `links`
// gives, by sensor index, the display each sensor must end on after Refresh.
struct PairingCase {
    const char* name;
    std::map<int, const char*> stored;       // sensor index -> stored display before
    int sensors;
    std::vector<const char*> links;          // per sensor: display it ends on, "" for none
    std::map<int, const char*> storedAfter;  // sensor index -> stored display, nullptr for no key
};

class PairingTest : public testing::TestWithParam<PairingCase> {};

// Sensors are added in kIds order with orientation 3, then a single Refresh pairs them. Every
// sensor, linked or waiting, must come out with orientation 0.
TEST_P(PairingTest, LinksAndStoresAsTheFileSays) {
    const PairingCase& c = GetParam();
    kvtest::HomeWindowFixture f;
    for (const auto& entry : c.stored)
        kvtest::SetIniValue(QStringLiteral("sensorMap_") + kTexts[entry.first], entry.second);
    f.AddDisplay("DP-1");
    f.AddDisplay("DP-2");
    std::vector<CMySensorBmp*> sensors;
    for (int i = 0; i < c.sensors; ++i) {
        sensors.push_back(f.AddSensor(kIds[i]));
        sensors.back()->SetOrientaitonValue(3);
    }

    f.Refresh();

    for (int i = 0; i < c.sensors; ++i) {
        CMyDisplayBmp* display = sensors[i]->GetLinkedDisplay();
        EXPECT_EQ(display ? display->GetDisplayUIDString() : QString(), QString::fromLatin1(c.links[i]))
            << "sensor " << i;
        if (display) {
            EXPECT_EQ(display->GetLinkedSensor(), sensors[i]) << "sensor " << i;
        }
        EXPECT_EQ(sensors[i]->GetOrientaitonValue(), 0) << "sensor " << i;
    }
    for (CMyDisplayBmp* display : f.window->displayBmpList) {
        if (CMySensorBmp* sensor = display->GetLinkedSensor()) {
            EXPECT_EQ(sensor->GetLinkedDisplay(), display);
        }
    }
    // A null expected value demands that the key be absent, unlike an empty string, which would
    // demand a stored empty value.
    for (const auto& entry : c.storedAfter) {
        const QVariant value = kvtest::IniValue(QStringLiteral("sensorMap_") + kTexts[entry.first]);
        if (entry.second)
            EXPECT_EQ(value.toString(), QString::fromLatin1(entry.second)) << "sensor " << entry.first;
        else
            EXPECT_FALSE(value.isValid()) << "sensor " << entry.first;
    }
}

// A stored entry beats list order. A sensor whose stored display went to an earlier sensor waits,
// even with DP-2 free, and keeps its entry. An entry naming an absent display is kept and its
// sensor waits. A sensor with no entry that finds no free display writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairingTest,
    testing::Values(
        PairingCase{"FirstRunTakesDisplaysInOrder", {}, 2, {"DP-1", "DP-2"}, {{0, "DP-1"}, {1, "DP-2"}}},
        PairingCase{"ThirdSensorWaitsAndStoresNothing", {}, 3, {"DP-1", "DP-2", ""},
                    {{0, "DP-1"}, {1, "DP-2"}, {2, nullptr}}},
        PairingCase{"EarlierDefaultTakesALaterSensorsStoredDisplay", {{1, "DP-1"}}, 2, {"DP-1", ""},
                    {{0, "DP-1"}, {1, "DP-1"}}},
        PairingCase{"TwoSensorsStoringOneDisplay", {{0, "DP-2"}, {1, "DP-2"}}, 2, {"DP-2", ""},
                    {{0, "DP-2"}, {1, "DP-2"}}},
        PairingCase{"StoredDisplayAbsentKeepsItsEntry", {{0, "HDMI-9"}}, 2, {"", "DP-1"},
                    {{0, "HDMI-9"}, {1, "DP-1"}}},
        PairingCase{"StoredPairingBeatsTheDefaultOrder", {{0, "DP-2"}}, 2, {"DP-2", "DP-1"},
                    {{0, "DP-2"}, {1, "DP-1"}}}),
    [](const testing::TestParamInfo<PairingCase>& info) { return std::string(info.param.name); });

// The label is hidden by hand first, so only Refresh can show it while no sensor exists. A second
// Refresh must hide it once a sensor does exist.
TEST(PairingNoticeTest, NoticeShowsExactlyWhileNoSensorExists) {
    kvtest::HomeWindowFixture f;
    f.AddDisplay("DP-1");
    f.window->noSensorLabel->hide();
    f.Refresh();
    EXPECT_FALSE(f.window->noSensorLabel->isHidden());

    f.AddSensor(kIds[0]);
    f.Refresh();
    EXPECT_TRUE(f.window->noSensorLabel->isHidden());
}

TEST(PairingNoticeTest, MapAccessorsRoundTripThroughTheFile) {
    kvtest::HomeWindowFixture f;
    // An id with no entry reads back as a null QString. The setter returns true and writes the
    // value under sensorMap_ plus the id text.
    EXPECT_EQ(f.window->getSensorMappedDisplayNameUIDString("21000000"), QString());
    EXPECT_TRUE(f.window->setSensorMappedDisplayNameUIDString("21000000", "DP-3"));
    EXPECT_EQ(kvtest::IniValue("sensorMap_21000000").toString(), "DP-3");
    EXPECT_EQ(f.window->getSensorMappedDisplayNameUIDString("21000000"), "DP-3");
}

// Xwayland's outputs (a Wayland session whose compositor cannot be reached)
// stand in for the compositor's, numbered as it likes: they are paired in
// memory for the panel, but never become a stored pairing.
TEST(PairingNoticeTest, XwaylandStandInsAreLinkedButNeverStored) {
    // Sensor 258 must end on XWAYLAND0 without its key being written. The setter for 31000000
    // returns true, yet the stored DP-3 stays as it was.
    kvtest::HomeWindowFixture f;
    kvtest::SetIniValue("sensorMap_31000000", "DP-3");
    f.AddDisplay("XWAYLAND0");
    f.AddDisplay("XWAYLAND1");
    CMySensorBmp* sensor = f.AddSensor(kIds[0]);
    f.Refresh();
    ASSERT_NE(sensor->GetLinkedDisplay(), nullptr);
    EXPECT_EQ(sensor->GetLinkedDisplay()->GetDisplayUIDString(), "XWAYLAND0");
    EXPECT_FALSE(kvtest::IniValue("sensorMap_21000000").isValid());

    EXPECT_TRUE(f.window->setSensorMappedDisplayNameUIDString("31000000", "XWAYLAND1"));
    EXPECT_EQ(kvtest::IniValue("sensorMap_31000000").toString(), "DP-3");
}

}  // namespace
