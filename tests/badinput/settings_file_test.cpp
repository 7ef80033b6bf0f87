// The settings file in bad shape, with the real window, a simulated sensor
// and the pairing write that its registration makes: junk around valid keys,
// and a working directory nobody may write to.
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include "badinput_util.h"
#include "e2e_util.h"
#include "garbage_settings.h"
#include "read_only_dir.h"

namespace {

using kvtest::E2eWindow;
using kvtest::RecordingXrandr;
using kvtest::ReadFileBytes;
using kvtest::SensorPort;
using kvtest::WaitUntil;

constexpr uint64_t kIdA = 0x07060504030201;  // "12345670"

QString Stored(const QString& key) {
    return QSettings(SettingsFilePath(), QSettings::IniFormat).value(key, "<absent>").toString();
}

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
        gDisableAllSensor = false;
    }
    void TearDown() override { gDisableAllSensor = false; }
};

TEST_F(SettingsFileTest, ValidKeysAmongJunkAreReadAndSurviveTheProgramsWrite) {
    RecordingXrandr xrandr;
    const QByteArray original = kvtest::GarbageSettingsFile();
    E2eWindow w(xrandr.Dir(), [&] { ASSERT_TRUE(kvtest::WriteFileBytes(kConfigFileName, original)); });
    for (const auto& key : kvtest::GarbageFileKeys())
        ASSERT_EQ(Stored(key.first), key.second) << "the junk hides " << key.first.toStdString();
    const QString hiddenBefore = Stored("sensorMap_12345670");
    EXPECT_TRUE(gDisableAllSensor);

    SensorPort a(kIdA);
    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetSensorItem()->pasteOnSideType, 1);
    EXPECT_EQ(icon->GetSensorItem()->pasteOrientationType, 2);

    // Registering paired the sensor with the display and stored that...
    ASSERT_FALSE(w.window->displayBmpList.isEmpty());
    const QString display = w.window->displayBmpList.first()->GetDisplayUIDString();
    ASSERT_NE(ReadFileBytes(w.workDir.filePath(kConfigFileName)), original) << "nothing was written";
    EXPECT_EQ(Stored("sensorMap_12345670"), display)
        << "was " << hiddenBefore.toStdString() << " before the write";
    // ...and every key that could be read before still reads the same.
    for (const auto& key : kvtest::GarbageFileKeys())
        EXPECT_EQ(Stored(key.first), key.second) << key.first.toStdString();
}

TEST_F(SettingsFileTest, ReadOnlyWorkingDirectoryKeepsTheFileAndTheProgramWorks) {
    const QByteArray original = "[General]\n12345670_pasteOnSideType=1\nsensorMap_87654320=DUMMY3\n"
                                "autoHiddenAfterAutoRun=false\n";
    kvtest::ReadOnlyDir dir(kConfigFileName, original);
    if (!dir.isValid())
        GTEST_SKIP() << dir.whyNot().toStdString();
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir(), [&] { ASSERT_TRUE(QDir::setCurrent(dir.path())); });

    SensorPort a(kIdA);
    CMySensorBmp* icon = w.Plug(a);  // its pairing cannot be stored
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->GetLinkedDisplay(), nullptr);
    EXPECT_EQ(icon->GetSensorItem()->pasteOnSideType, 1);

    // The stored front mounting still applies: direction 2 turns "right", not "left".
    a.Turn(2);
    const QString output = icon->GetLinkedDisplay()->GetDisplayUIDString();
    ASSERT_TRUE(WaitUntil([&] { return !xrandr.Runs().isEmpty(); }, 5000));
    EXPECT_EQ(xrandr.Runs().value(0), kvtest::XrandrArgs(output, "right"));

    EXPECT_EQ(ReadFileBytes(dir.filePath(kConfigFileName)), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{kConfigFileName});
}

}  // namespace
