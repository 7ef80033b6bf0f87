// The portable core of touch mapping: the matrix arithmetic, who owns which
// device, and the stored lists.
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "input/touch_assignment.h"
#include "input/touch_device_settings.h"
#include "input/touch_matrix.h"
#include "settings/settings_store.h"
#include "temp_work_dir.h"
#include "util/cutil.h"

namespace {

// A monitor placed in a screen of the given size, and the expected 3x3 matrix in row-major order.
struct MatrixCase {
    const char* name;
    DisplayMonitor monitor;
    QSize screen;
    TouchMatrix expected;
};

// Builds a monitor from its rectangle and turn; both reflections are off unless asked for.
DisplayMonitor Placed(const QRect& rect, DisplayRotation rotation, bool reflectX = false, bool reflectY = false) {
    DisplayMonitor monitor;
    monitor.geometry = rect;
    monitor.rotation = rotation;
    monitor.reflectX = reflectX;
    monitor.reflectY = reflectY;
    return monitor;
}

class TouchMatrixTest : public testing::TestWithParam<MatrixCase> {};

// Where the device's corners land is what matters: (u, v) = (0, 0) is the
// panel's top-left, which a "left" turn puts at the monitor's bottom-left.
TEST_P(TouchMatrixTest, MapsThePanelOntoTheMonitor) {
    // For RightHalf, 1920 of 3840 pixels gives a scale of 0.5 and an offset of 1920/3840 = 0.5;
    // for the left-turned case, 0.36 is 1080/3000, and the 1 is (1920+1080)/3000, the monitor's
    // right edge.
    const TouchMatrix m = TouchMatrixFor(GetParam().monitor, GetParam().screen);
    EXPECT_TRUE(SameTouchMatrix(m, GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TouchMatrixTest,
    testing::Values(
        MatrixCase{"WholeScreen", Placed(QRect(0, 0, 1920, 1080), DisplayRotation::Normal), QSize(1920, 1080), {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        MatrixCase{"RightHalf", Placed(QRect(1920, 0, 1920, 1080), DisplayRotation::Normal), QSize(3840, 1080),
                   {0.5f, 0, 0.5f, 0, 1, 0, 0, 0, 1}},
        MatrixCase{"LeftTurnedPortraitOnTheRight", Placed(QRect(1920, 0, 1080, 1920), DisplayRotation::Left), QSize(3000, 1920),
                   {0, -0.36f, 1, 1, 0, 0, 0, 0, 1}},
        MatrixCase{"Inverted", Placed(QRect(0, 0, 1024, 768), DisplayRotation::Inverted), QSize(1024, 768), {-1, 0, 1, 0, -1, 1, 0, 0, 1}},
        MatrixCase{"Right", Placed(QRect(0, 0, 768, 1024), DisplayRotation::Right), QSize(768, 1024), {0, 1, 0, -1, 0, 1, 0, 0, 1}},
        MatrixCase{"MirroredAcross", Placed(QRect(0, 0, 1024, 768), DisplayRotation::Normal, true), QSize(1024, 768),
                   {-1, 0, 1, 0, 1, 0, 0, 0, 1}},
        // Turned first, then mirrored top to bottom (as `xrandr --rotate left --reflect y`).
        MatrixCase{"LeftTurnedAndFlippedOnTheRight", Placed(QRect(1920, 0, 1080, 1920), DisplayRotation::Left, false, true),
                   QSize(3000, 1920), {0, -0.36f, 1, -1, 0, 1, 0, 0, 1}},
        MatrixCase{"NoScreen", Placed(QRect(0, 0, 100, 100), DisplayRotation::Left), QSize(), {1, 0, 0, 0, 1, 0, 0, 0, 1}}),
    [](const testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

// The device names alone decide identity; the kind decides which devices may be paired by default.
const TouchDeviceInfo kTouch{"Touch", TouchDeviceKind::Touchscreen};
const TouchDeviceInfo kTouch2{"Touch 2", TouchDeviceKind::Touchscreen};
const TouchDeviceInfo kPen{"Pen", TouchDeviceKind::Pen};

// Stored lists, devices present, monitors connected, and the device-to-monitor owners expected.
struct OwnerCase {
    const char* name;
    TouchDeviceLists stored;
    QList<TouchDeviceInfo> present;
    QStringList monitors;
    QMap<QString, QString> expected;
};

class TouchOwnersTest : public testing::TestWithParam<OwnerCase> {};

TEST_P(TouchOwnersTest, StoredListsOrTheOneDefault) {
    // A default is given only when nothing is stored, there is one monitor and exactly one
    // touchscreen name (a name seen twice counts once, and a pen never counts); stored owners are
    // kept even when device or monitor is absent, and a device stored under two monitors goes to
    // "A" although "B" is written first.
    EXPECT_EQ(TouchDeviceOwners(GetParam().stored, GetParam().present, GetParam().monitors), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TouchOwnersTest,
    testing::Values(
        OwnerCase{"LoneTouchscreenLoneMonitor", {}, {kTouch, kPen}, {"eDP-1"}, {{"Touch", "eDP-1"}}},
        OwnerCase{"SameNameTwiceIsOneDevice", {}, {kTouch, kTouch}, {"eDP-1"}, {{"Touch", "eDP-1"}}},
        OwnerCase{"TwoTouchscreensNoDefault", {}, {kTouch, kTouch2}, {"eDP-1"}, {}},
        OwnerCase{"TwoMonitorsNoDefault", {}, {kTouch}, {"eDP-1", "HDMI-1"}, {}},
        OwnerCase{"PenAloneNoDefault", {}, {kPen}, {"eDP-1"}, {}},
        OwnerCase{"EmptyChoiceBeatsDefault", {{"eDP-1", {}}}, {kTouch}, {"eDP-1"}, {}},
        OwnerCase{"AbsentDevicesAndMonitorsKeepTheirOwner",
                  {{"HDMI-1", {"Pen", "Touch"}}},
                  {},
                  {"eDP-1"},
                  {{"Pen", "HDMI-1"}, {"Touch", "HDMI-1"}}},
        OwnerCase{"NamedTwiceFirstMonitorWins", {{"B", {"Pen"}}, {"A", {"Pen"}}}, {kPen}, {"A", "B"}, {{"Pen", "A"}}}),
    [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

TEST(TouchChoiceTest, TickingMovesTheDeviceAndKeepsTheDefaultPairing) {
    const QMap<QString, QString> defaults{{"Touch", "eDP-1"}};
    // The first choice also writes out the default pairing, so Touch stays on eDP-1 once the lists
    // stop being empty.
    TouchDeviceLists lists = WithDeviceOwner({}, defaults, "Pen", "HDMI-1", "HDMI-1");
    EXPECT_EQ(lists, (TouchDeviceLists{{"eDP-1", {"Touch"}}, {"HDMI-1", {"Pen"}}}));

    // Moving the pen appends it to eDP-1's list after Touch and leaves HDMI-1 with an empty list.
    lists = WithDeviceOwner(lists, TouchDeviceOwners(lists, {}, {}), "Pen", "eDP-1", "eDP-1");
    EXPECT_EQ(lists, (TouchDeviceLists{{"eDP-1", {"Touch", "Pen"}}, {"HDMI-1", {}}}));

    // Unticking the last device of a monitor is remembered as an empty list.
    lists = WithDeviceOwner({}, defaults, "Touch", QString(), "eDP-1");
    // A null owner means unticked, and the monitor shown, eDP-1, keeps an empty list.
    EXPECT_EQ(lists, (TouchDeviceLists{{"eDP-1", {}}}));
}

TEST(TouchSettingsTest, ListsSurviveTheFileWithAwkwardNames) {
    kvtest::TempWorkDir dir;
    const TouchDeviceLists lists{{"DP-1", {"Wacom Co.,Ltd. Pen and multitouch sensor Pen", "ELAN Touchscreen"}},
                                 {"HDMI-1", {}}};
    ASSERT_TRUE(SaveTouchDeviceLists(lists));
    EXPECT_EQ(LoadTouchDeviceLists(), lists);
    // The names are joined with ';' into one string, so a comma in a name does not turn the value
    // into a list.
    EXPECT_EQ(QSettings(SettingsFilePath(), QSettings::IniFormat).value("touchDevices_DP-1").toString(),
              "Wacom Co.,Ltd. Pen and multitouch sensor Pen;ELAN Touchscreen");
}

TEST(TouchSettingsTest, HandWrittenValuesAreTidied) {
    kvtest::TempWorkDir dir;
    QFile file(dir.filePath(kConfigFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Unquoted, a comma makes a list and ';' starts a comment.
    file.write("[General]\ntouchDevices_A=\" Pen ; ;Touch;Pen\"\ntouchDevices_B=Maker,Inc. Pen\nother=1\n");
    file.close();
    // Loading trims names, drops empty items, keeps the first of each duplicate, reads B as one
    // name, and skips keys without the touchDevices_ prefix.
    EXPECT_EQ(LoadTouchDeviceLists(), (TouchDeviceLists{{"A", {"Pen", "Touch"}}, {"B", {"Maker,Inc. Pen"}}}));
}

// The program chooses its settings file once at start; a touchscreen's choice
// must land there, not beside whatever directory the program started from.
TEST(TouchSettingsTest, ListsGoToTheChosenFileWhateverTheWorkingDirectory) {
    QTemporaryDir config;
    const QString path = config.filePath("kvZelmo/kvZelmoConfig.ini");
    struct ChosenFile {
        // Sets the chosen path for this test and clears it on the way out, so later tests use the
        // default file again.
        explicit ChosenFile(const QString& path) { SetSettingsFilePath(path); }
        ~ChosenFile() { SetSettingsFilePath(QString()); }
    } chosen(path);
    kvtest::TempWorkDir startedIn;
    const TouchDeviceLists lists{{"DP-1", {"ELAN Touchscreen"}}};
    ASSERT_TRUE(SaveTouchDeviceLists(lists));
    // The save went to the chosen file, not to the working directory; loading from yet another
    // directory still finds the lists.
    EXPECT_FALSE(QFile::exists(startedIn.filePath(kConfigFileName)));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("touchDevices_DP-1").toString(), "ELAN Touchscreen");
    kvtest::TempWorkDir elsewhere;
    EXPECT_EQ(LoadTouchDeviceLists(), lists);
}

// A failed write reaches the panel's observer like any other, with the lists
// to write again once the file takes them.
TEST(TouchSettingsTest, FailedWriteIsReportedAndCanBeRepeated) {
    kvtest::TempWorkDir dir;
    // A directory with the config file's name makes the write fail.
    ASSERT_TRUE(QDir().mkdir(kConfigFileName));  // no write can replace a directory
    QList<QPair<bool, SettingsWrite>> seen;
    SetSettingsWriteObserver([&](bool written, const SettingsWrite& write) { seen.append({written, write}); });
    const bool saved = SaveTouchDeviceLists({{"DP-1", {"Pen", "Touch"}}});
    // The observer is cleared at once, so no later write appends to this local list after it is
    // gone.
    SetSettingsWriteObserver(nullptr);
    EXPECT_FALSE(saved);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen[0].first);
    EXPECT_EQ(seen[0].second.values, (QVariantMap{{"touchDevices_DP-1", "Pen;Touch"}}));

    ASSERT_TRUE(QDir().rmdir(kConfigFileName));
    // The recorded write carries its values, so once the directory is removed, repeating it stores
    // the lists.
    EXPECT_TRUE(RetrySettingsWrite(seen[0].second));
    EXPECT_EQ(LoadTouchDeviceLists(), (TouchDeviceLists{{"DP-1", {"Pen", "Touch"}}}));
}

}  // namespace
