// A kiosk set up by its administrator: pairings and a mounting come from the
// system settings file, one of them locked against what the user's own file
// says. Two monitors (Xorg dummy), simulated sensors, a recording xrandr.
#include <QToolTip>
#include <gtest/gtest.h>

#include "e2e_util.h"
#include "settings/settings_file.h"
#include "test_env.h"
#include "wait_until.h"
#include "xrandr_tool.h"

namespace {

using kvtest::E2eWindow;
using kvtest::RecordingXrandr;
using kvtest::SensorPort;
using kvtest::XrandrArgs;

constexpr uint64_t kIdA = 0x07060504030201;  // "12345670"
constexpr uint64_t kIdB = 0x02030405060708;   // "87654320"

QString OutputOf(const CMySensorBmp* icon) {
    return icon->GetLinkedDisplay() ? icon->GetLinkedDisplay()->GetDisplayUIDString() : QString();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SystemSettingsE2e, KioskPairsAndTurnsByTheAdministratorsSettingsAndRefusesLockedDrags) {
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
    KVTEST_REQUIRE_XORG();
    const QString display = kvtest::CurrentXServer()->display();
    ASSERT_TRUE(kvtest::EnableDummyOutput(display, 1, 0));
    struct Off {
        QString display;
        ~Off() { kvtest::DisableOutput(display, "DUMMY1"); }
    } off{display};

    // Without the administrator, A would take DUMMY0 (the first free monitor)
    // and B, by the user's own file, DUMMY1 mounted on the back.
    QTemporaryDir systemDir;
    const QString systemFile = systemDir.filePath("kvZelmo/kvZelmoConfig.ini");
    QDir().mkpath(QFileInfo(systemFile).absolutePath());
    const QByteArray systemIni = "[General]\n"
                                 "sensorMap_12345670=DUMMY1\n"
                                 "sensorMap_87654320=DUMMY0\n"
                                 "87654320_pasteOnSideType=1\n"
                                 "lockedKeys=sensorMap_87654320;87654320_*\n";
    {
        QFile file(systemFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(systemIni);
    }
    kvtest::ScopedEnv dirs("XDG_CONFIG_DIRS", systemDir.path().toUtf8());
    const QByteArray userIni = "[General]\nsensorMap_87654320=DUMMY1\n87654320_pasteOnSideType=0\n";

    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir(), [&] {
        QFile file(SettingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(userIni);
    });
    ASSERT_EQ(w.window->displayBmpList.size(), 2);
    SensorPort a(kIdA), b(kIdB);
    CMySensorBmp* iconB = w.Plug(b);
    CMySensorBmp* iconA = w.Plug(a);
    ASSERT_TRUE(iconA && iconB);
    EXPECT_EQ(OutputOf(iconA), "DUMMY1") << "the system default pairing";
    EXPECT_EQ(OutputOf(iconB), "DUMMY0") << "the locked pairing, against the user's file";

    a.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs(), QStringList{XrandrArgs("DUMMY1", "left")});
    b.Turn(2);  // front-mounted by the locked setting: right, not left
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 2);
    EXPECT_EQ(xrandr.Runs().last(), XrandrArgs("DUMMY0", "right"));

    // Neither moving B nor displacing it by a drop of A is taken.
    CMyDisplayBmp* dummy0 = w.window->displayBmpList.at(0);
    CMyDisplayBmp* dummy1 = w.window->displayBmpList.at(1);
    EXPECT_FALSE(w.window->sensorDragDown(dummy1->geometry().center(), iconB));
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("此配对由管理员设置"));
    EXPECT_FALSE(w.window->sensorDragDown(dummy0->geometry().center(), iconA));
    EXPECT_EQ(OutputOf(iconA), "DUMMY1");
    EXPECT_EQ(OutputOf(iconB), "DUMMY0");

    // The user's file got no system value, and kept its own lines.
    EXPECT_EQ(ReadAll(SettingsFilePath()), userIni);
    EXPECT_EQ(ReadAll(systemFile), systemIni);
}

}  // namespace
