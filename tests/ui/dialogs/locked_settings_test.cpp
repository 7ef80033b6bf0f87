// Settings an administrator locked, as the dialogs show them: the system
// value, a disabled control with the tool tip "由管理员设置", and no write.
// Free settings beside them stay usable.
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "dialog_test_util.h"
#include "temp_work_dir.h"
#include "ui/cmysensorbmp.h"
#include "ui/kvhomewindow.h"
#include "ui/kvsensorconfigdlg.h"
#include "ui/kvsettingdlg.h"
#include "util/cutil.h"

namespace {

// The tool tip every locked control must carry; ExpectLocked requires an empty tip on free
// controls.
const QString kLockedTip = QString::fromUtf8("由管理员设置");

// The administrator's file, found through XDG_CONFIG_DIRS.
class SystemFile {
public:
    // Writes kvZelmo/kvZelmoConfig.ini into a temporary directory and points XDG_CONFIG_DIRS at
    // that directory for the object's lifetime.
    explicit SystemFile(const QByteArray& ini) : env("XDG_CONFIG_DIRS", dir.path().toUtf8()) {
        QDir().mkpath(dir.filePath("kvZelmo"));
        QFile file(dir.filePath("kvZelmo/kvZelmoConfig.ini"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

private:
    // dir is declared before env, so it already exists when env's initialiser reads its path;
    // destruction runs in reverse, restoring the variable before the directory goes.
    QTemporaryDir dir;
    kvtest::ScopedEnv env;
};

// A locked control is disabled and carries kLockedTip; a free one is enabled with no tip. The
// object name labels any failure.
void ExpectLocked(const QWidget* control, bool locked) {
    EXPECT_EQ(control->isEnabled(), !locked) << control->objectName().toStdString();
    EXPECT_EQ(control->toolTip(), locked ? kLockedTip : QString()) << control->objectName().toStdString();
}

TEST(LockedSettings, SettingsDialogShowsTheSystemValueAndRefusesNothingElse) {
    kvtest::TempWorkDir work;
    {
        QFile user(QString::fromUtf8(kConfigFileName));
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write("[General]\ndisableAllSensor=false\n");
    }
    // The user file says false, while the system file says true and locks the key, so the box must
    // show true.
    SystemFile system("[General]\ndisableAllSensor=true\nlockedKeys=disableAllSensor\n");
    gDisableAllSensor = false;
    KVSettingDlg dlg(nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* disableAll = dlg.findChild<QCheckBox*>("disableAllSensorCheckBox");
    auto* autoHidden = dlg.findChild<QCheckBox*>("autoHiddenAfterAutoRuncheckBox");
    EXPECT_TRUE(disableAll->isChecked()) << "the system's value, not the user's";
    ExpectLocked(disableAll, true);
    ExpectLocked(autoHidden, false);

    // The locked box is disabled, so the click changes nothing.
    QTest::mouseClick(disableAll, Qt::LeftButton);
    EXPECT_TRUE(disableAll->isChecked());
    QTest::mouseClick(autoHidden, Qt::LeftButton);  // a free box still saves
    // A save must rewrite only free keys: the user's false line survives, while the global flag
    // takes the locked box's true. It is reset afterwards so other tests start from false.
    const auto ini = kvtest::ReadIniFile();
    EXPECT_EQ(ini.value("autoHiddenAfterAutoRun"), "false");
    EXPECT_EQ(ini.value("disableAllSensor"), "false") << "the user's own line is left alone";
    EXPECT_TRUE(gDisableAllSensor.load()) << "saving follows the locked box";
    gDisableAllSensor = false;
}

TEST(LockedSettings, MountingDialogLocksOnlyTheLockedHalf) {
    kvtest::TempWorkDir work;
    // The * pattern matches this sensor's per-sensor side key. 12345670 is the id string of the
    // device id set below: bytes 1 to 7, then the top 0, in decimal, least significant first.
    SystemFile system("[General]\n12345670_pasteOnSideType=1\nlockedKeys=*_pasteOnSideType\n");
    QWidget host;
    RegDeviceParam param;
    param.deviceId = 0x07060504030201;  // "12345670"
    auto* sensor = new CMySensorBmp(&host, &param);
    KVSensorConfigDlg dlg(&host, sensor);
    auto* front = dlg.findChild<QCheckBox*>("pasteOnFrontSideCheck");
    auto* back = dlg.findChild<QCheckBox*>("pasteOnBackSideCheck");
    auto* turn = dlg.findChild<QPushButton*>("orientationImageButton");
    // Stored side 1 shows as front. Both side boxes are locked through one key, while the
    // orientation button stays free.
    EXPECT_TRUE(front->isChecked());
    ExpectLocked(front, true);
    ExpectLocked(back, true);
    ExpectLocked(turn, false);

    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The click moves orientation from 0 to 1 and saves only that key; the locked side is not
    // copied into the user's file.
    QTest::mouseClick(turn, Qt::LeftButton);
    const auto ini = kvtest::ReadIniFile();
    EXPECT_EQ(ini.value("12345670_pasteOrientationType"), "1");
    EXPECT_FALSE(ini.contains("12345670_pasteOnSideType")) << "the system value was copied to the user's file";
}

}  // namespace
