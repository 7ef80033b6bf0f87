// The settings dialog: its form, what it loads, what each click writes to the
// settings file, the all-sensors flag and the autostart box.
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "dialog_test_util.h"
#include "temp_work_dir.h"
#include "test_env.h"
#include "ui/kvhomewindow.h"
#include "ui/kvsettingdlg.h"

namespace {

// Replaces the settings file in the working directory. An ASSERT failure returns only from this
// helper.
void WriteIni(const QByteArray& text)
{
    QFile file(QString::fromUtf8(kConfigFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// gDisableAllSensor is a global shared by all tests, so it is reset both before and after each
// test.
class SettingDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        gDisableAllSensor = false;
    }
    void TearDown() override { gDisableAllSensor = false; }

    static QCheckBox* Box(KVSettingDlg& dlg, const char* name) { return dlg.findChild<QCheckBox*>(name); }
    static QCheckBox* DisableAll(KVSettingDlg& dlg) { return Box(dlg, "disableAllSensorCheckBox"); }
    static QCheckBox* AutoHidden(KVSettingDlg& dlg) { return Box(dlg, "autoHiddenAfterAutoRuncheckBox"); }
    static QCheckBox* AutoRun(KVSettingDlg& dlg) { return Box(dlg, "autoRunCheckBox"); }

    static void Show(KVSettingDlg& dlg)
    {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    kvtest::TempWorkDir work;
};

// The autostart box exists with full geometry and text but stays hidden after show().
TEST_F(SettingDlgTest, BuildsTheFormWithTheAutostartBoxHidden)
{
    KVSettingDlg dlg(nullptr);
    Show(dlg);
    EXPECT_EQ(dlg.objectName(), "KVSettingDlg");
    EXPECT_EQ(dlg.size(), QSize(400, 300));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_FALSE(dlg.windowState() & Qt::WindowMaximized);

    struct Expected {
        const char* name;
        QRect geometry;
        QString text;
        bool visible;
    };
    const Expected form[] = {
        {"disableAllSensorCheckBox", {80, 80, 151, 28}, QStringLiteral("禁用所有传感器"), true},
        {"autoHiddenAfterAutoRuncheckBox", {80, 120, 181, 28}, QStringLiteral("自动启动后隐藏窗口"), true},
        {"autoRunCheckBox", {80, 160, 131, 28}, QStringLiteral("开机自动启动"), false},
    };
    for (const Expected& e : form) {
        SCOPED_TRACE(e.name);
        QCheckBox* box = Box(dlg, e.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), &dlg);
        EXPECT_EQ(box->geometry(), e.geometry);
        EXPECT_EQ(box->text(), e.text);
        EXPECT_EQ(box->isVisible(), e.visible);
    }
}

TEST_F(SettingDlgTest, LoadsTheStoredSettings)
{
    struct Case {
        const char* what;
        QByteArray stored;
        bool disableAll, autoHidden, autoRun;
    };
    // With no file, the defaults are: disable-all unticked, auto-hide ticked, autostart ticked.
    const Case cases[] = {
        {"nothing stored", {}, false, true, true},
        {"all opposite to the defaults",
         "[General]\ndisableAllSensor=true\nautoHiddenAfterAutoRun=false\nautoRun=false\n", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own empty directory, so the first case really has no file.
        kvtest::TempWorkDir dir;
        if (!c.stored.isEmpty())
            WriteIni(c.stored);
        KVSettingDlg dlg(nullptr);
        EXPECT_EQ(DisableAll(dlg)->isChecked(), c.disableAll);
        EXPECT_EQ(AutoHidden(dlg)->isChecked(), c.autoHidden);
        EXPECT_EQ(AutoRun(dlg)->isChecked(), c.autoRun);
        EXPECT_EQ(kvtest::ReadIniBytes(), c.stored);  // opening writes nothing
        EXPECT_FALSE(gDisableAllSensor);              // nor touches the flag
    }
}

// Hand-edited values: the boxes show exactly what the program does with them.
TEST_F(SettingDlgTest, BoxesReadValuesAsTheProgramDoes)
{
    // Hand-written values of every kind. The dialog must tick a box exactly when the program's own
    // reader (CUtil) would treat the value as true.
    const char* const texts[] = {"no", "yes", "off", "TRUE", "False", "1", "0", "2", "garbage", ""};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        kvtest::TempWorkDir dir;
        WriteIni(QByteArray("[General]\ndisableAllSensor=") + text + "\nautoHiddenAfterAutoRun=" + text + "\n");
        const bool program = CUtil::IsDisableAllSensor();
        KVSettingDlg dlg(nullptr);
        Show(dlg);
        EXPECT_EQ(DisableAll(dlg)->isChecked(), program);
        EXPECT_EQ(AutoHidden(dlg)->isChecked(), CUtil::IsAutoHideAfterAutoRun());
        // A click on the other box stores what the disable-all box showed.
        QTest::mouseClick(AutoHidden(dlg), Qt::LeftButton);
        // The click rewrites the file, so an odd value such as garbage must be replaced by one the
        // program reads the same way.
        EXPECT_EQ(CUtil::IsDisableAllSensor(), program);
    }
}

TEST_F(SettingDlgTest, EveryClickWritesAllThreeKeysAndTheFlagFollowsAtOnce)
{
    struct Step {
        const char* box;
        const char* disableAll;
        const char* autoHidden;
    };
    // Start: disable-all false, auto-hide true. Clicking disable-all gives (true, true), clicking
    // auto-hide gives (true, false), clicking disable-all again gives (false, false). Every click
    // writes both keys plus autoRun.
    const Step steps[] = {
        {"disableAllSensorCheckBox", "true", "true"},
        {"autoHiddenAfterAutoRuncheckBox", "true", "false"},
        {"disableAllSensorCheckBox", "false", "false"},
    };
    for (const char* storedAutoRun : {"", "false"}) {
        SCOPED_TRACE(storedAutoRun);
        kvtest::TempWorkDir dir;
        if (*storedAutoRun)
            WriteIni(QByteArray("[General]\nautoRun=") + storedAutoRun + "\n");
        const QString autoRun = *storedAutoRun ? storedAutoRun : "true";  // absent is written as true
        KVSettingDlg dlg(nullptr);
        Show(dlg);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.box);
            QTest::mouseClick(Box(dlg, s.box), Qt::LeftButton);
            // The global flag must match the box right after the click, without reopening
            // anything.
            EXPECT_EQ(gDisableAllSensor.load(), QString(s.disableAll) == "true");
            const auto ini = kvtest::ReadIniFile();
            EXPECT_EQ(ini.value("disableAllSensor"), s.disableAll);
            EXPECT_EQ(ini.value("autoHiddenAfterAutoRun"), s.autoHidden);
            EXPECT_EQ(ini.value("autoRun"), autoRun);
        }
    }
}

// The box is hidden in the program; its handler still has to keep the box,
// the entry and the file in step.
TEST_F(SettingDlgTest, AutostartBoxInstallsTheEntryOrReportsAndRevertsTheTick)
{
    // HOME points into a temporary directory, so the autostart entry is written there and never
    // into the user's real home.
    kvtest::TempWorkDir home;
    kvtest::ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const QString entry = home.filePath(".config/autostart/kvZelmo.desktop");

    {
        SCOPED_TRACE("no autostart directory: enabling fails");
        // No .config/autostart exists yet, so enabling must fail.
        WriteIni("[General]\nautoRun=false\n");
        KVSettingDlg dlg(nullptr);
        auto seen = std::make_shared<kvtest::SeenMessageBox>();
        // Armed before the click, because the click runs the box modally and returns only after
        // this timer answers it.
        kvtest::AnswerNextMessageBox(QMessageBox::Ok, seen);
        AutoRun(dlg)->click();
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->title, QStringLiteral("错误提示"));
        EXPECT_EQ(seen->text, QStringLiteral("设置失败"));
        EXPECT_EQ(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_TRUE(seen->hasDefaultButton);
        // After a failure the tick is reverted, the file keeps its original bytes and no entry
        // appears.
        EXPECT_FALSE(AutoRun(dlg)->isChecked());
        EXPECT_EQ(kvtest::ReadIniBytes(), QByteArray("[General]\nautoRun=false\n"));
        EXPECT_FALSE(QFile::exists(entry));
    }
    {
        SCOPED_TRACE("with the directory: enable, then disable");
        // With the directory present, enabling writes an entry whose Exec line names this
        // executable, and a second click removes it and stores false.
        ASSERT_TRUE(QDir(home.path()).mkpath(".config/autostart"));
        KVSettingDlg dlg(nullptr);
        AutoRun(dlg)->click();
        EXPECT_TRUE(AutoRun(dlg)->isChecked());
        EXPECT_EQ(kvtest::ReadIniFile().value("autoRun"), "true");
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(("Exec=" + QCoreApplication::applicationFilePath()).toUtf8()));

        AutoRun(dlg)->click();
        EXPECT_FALSE(AutoRun(dlg)->isChecked());
        EXPECT_EQ(kvtest::ReadIniFile().value("autoRun"), "false");
        EXPECT_FALSE(QFile::exists(entry));
    }
}

}  // namespace
