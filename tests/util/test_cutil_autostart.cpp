// Autostart entry in a temporary home directory, and the two clocks.
#include "temp_work_dir.h"
#include "ui/cutil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A missing file reads as `"<unreadable>"` rather than as empty bytes, so a comparison against an
// expected entry fails visibly.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The entry ends with no trailing newline after the last line, so `SetAutoRun`'s output must match
// byte for byte.
QByteArray ExpectedEntry(const QString& name, const QString& exePath) {
    // The name and comment in English and Chinese; the desktop shows the one
    // of its language.
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
           "\nName[zh_CN]=" + QByteArray("Zelmo 显示器方向") +
           "\nComment=Turns each monitor to follow its Zelmo orientation sensor" +
           "\nComment[zh_CN]=" + QByteArray("显示器随Zelmo传感器自动旋转") + "\nExec=" + exePath.toUtf8() +
           "\nX-GNOME-Autostart-enabled=true";
}

class AutostartTest : public ::testing::Test {
protected:
    // `HOME` is redirected to the temporary directory only after the directory is known to be
    // valid. That is why the fixture holds the `ScopedEnv` in an optional.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        home_env_.emplace("HOME", QFile::encodeName(home_.path()));
    }
    QString AutostartDir() const { return home_.filePath(".config/autostart"); }
    QString Entry() const { return AutostartDir() + "/kvZelmo.desktop"; }

    QTemporaryDir home_;
    std::optional<kvtest::ScopedEnv> home_env_;
};

// The test overwrites the same entry three times. The last path is non-ASCII, which checks that
// `Exec` is written as UTF-8.
TEST_F(AutostartTest, EnableWritesTheEntryAndReplacesOldContent) {
    ASSERT_TRUE(QDir().mkpath(AutostartDir()));
    // The second path is shorter: stale bytes of the first must not survive.
    const QString paths[] = {"/opt/app/bin/a-rather-long-program-name", "/opt/app/bin/program",
                             QString::fromUtf8("/opt/显示器/程序")};
    for (const QString& exe : paths) {
        SCOPED_TRACE(exe.toStdString());
        ASSERT_TRUE(CUtil::SetAutoRun("kvZelmo", exe, true));
        EXPECT_EQ(ReadFile(Entry()), ExpectedEntry("kvZelmo", exe));
    }
}

TEST_F(AutostartTest, EnableFailsWithoutAutostartDirectoryAndCreatesNothing) {
    // Enabling requires `~/.config/autostart` to exist already. Neither the directory nor its
    // parents are created.
    EXPECT_FALSE(CUtil::SetAutoRun("kvZelmo", "/opt/app/bin/program", true));
    EXPECT_FALSE(QFileInfo::exists(home_.filePath(".config")));
}

TEST_F(AutostartTest, DisableRemovesTheEntryAndToleratesItsAbsence) {
    ASSERT_TRUE(QDir().mkpath(AutostartDir()));
    ASSERT_TRUE(CUtil::SetAutoRun("kvZelmo", "/opt/app/bin/program", true));
    ASSERT_TRUE(QFile::exists(Entry()));
    EXPECT_TRUE(CUtil::SetAutoRun("kvZelmo", "/opt/app/bin/program", false));
    EXPECT_FALSE(QFile::exists(Entry()));
    // Disabling a second time, when the entry is already gone, still reports success. The
    // directory is left empty.
    EXPECT_TRUE(CUtil::SetAutoRun("kvZelmo", "/opt/app/bin/program", false));
    EXPECT_TRUE(QDir(AutostartDir()).isEmpty());
}

TEST(DesktopFileNextToProgramTest, WritesBesideTheExecutableOnlyWithAnApplication) {
    // The name includes the process id, so concurrent runs in the same program directory do not
    // collide.
    const QString name = QStringLiteral("kvZelmoTest%1").arg(QCoreApplication::applicationPid());
    // Without a `QCoreApplication`, `applicationDirPath` is unavailable, and the call reports
    // failure.
    EXPECT_FALSE(CUtil::CreateDesktopFileInCurrentDir(name, "/x"));  // no application object yet

    int argc = 1;
    char arg0[] = "test_util_unit";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    const QString path = QCoreApplication::applicationDirPath() + "/" + name + ".desktop";
    ASSERT_TRUE(CUtil::CreateDesktopFileInCurrentDir(name, "/opt/app/bin/program"));
    EXPECT_EQ(ReadFile(path), ExpectedEntry(name, "/opt/app/bin/program"));
    QFile::remove(path);
}

TEST(ClockTest, BothClocksCountMilliseconds) {
    const int64_t wall = CUtil::GetCurrentTime_us();
    // The value is compared against milliseconds since the epoch, with a tolerance of one second.
    EXPECT_NEAR(double(wall), double(QDateTime::currentMSecsSinceEpoch()), 1000.0);

    const uint64_t before = CUtil::GetTickCount();
    QThread::msleep(60);
    // The sleep must show as at least 60 ticks. The upper bound of 5000 catches a clock that
    // counts in a finer unit.
    const uint64_t elapsed = CUtil::GetTickCount() - before;
    EXPECT_GE(elapsed, 60u);
    EXPECT_LT(elapsed, 5000u);
}

}  // namespace
