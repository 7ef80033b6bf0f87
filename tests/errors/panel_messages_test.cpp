// How the messages look: red lines under the title band, newest first, as
// many as fit above the display pictures and left of waiting sensor icons;
// the tray icon's tool tip shows the newest. Screenshots of the panel go to
// the tests' output directory.
#include <QDir>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "e2e_util.h"
#include "message_test_util.h"
#include "wait_until.h"

namespace {

using kvtest::E2eWindow;
using kvtest::RecordingXrandr;
using kvtest::SensorPort;

// Both icon kinds draw their picture 10 px inside their widget.
QRect Picture(const QWidget* icon) { return icon->geometry().adjusted(10, 10, -10, -10); }

void SaveShot(QWidget* window, const QString& name) {
    QDir().mkpath(KVZELMO_TEST_OUTPUT_DIR);
    const QString path = QDir(KVZELMO_TEST_OUTPUT_DIR).filePath(name);
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

// No message line runs into the picture of an icon.
void ExpectIconsUncovered(const KVHomeWindow& window) {
    const QRect lines = window.noSensorLabel->geometry();
    for (const CMyDisplayBmp* display : window.displayBmpList)
        EXPECT_FALSE(lines.intersects(Picture(display))) << "covers a display icon";
    for (const CMySensorBmp* sensor : window.sensorBmpList)
        EXPECT_FALSE(lines.intersects(Picture(sensor))) << "covers a sensor icon";
}

QStringList Lines(const KVHomeWindow& window) { return window.noSensorLabel->text().split('\n'); }

class PanelMessagesTest : public testing::Test {
protected:
    void SetUp() override { gDisableAllSensor = false; }
    static void Show(E2eWindow& w) {
        w.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        QTest::qWait(100);
    }
};

TEST_F(PanelMessagesTest, OneAndThreeMessagesNewestFirstAboveTheDisplays) {
    RecordingXrandr xrandr;
    {
        E2eWindow w(xrandr.Dir(), [] { kvtest::SetIniValue("autoHiddenAfterAutoRun", false); });
        Show(w);
        ASSERT_EQ(w.window->errorMessages().entries().size(), 1);
        EXPECT_EQ(Lines(*w.window), QStringList{ErrorMessageText(kNoSensorFoundCode)});
        EXPECT_EQ(w.window->noSensorLabel->geometry(), QRect(5, 82, 380, 20));
        EXPECT_EQ(w.window->trayIcon->toolTip(), ErrorMessageText(kNoSensorFoundCode));
        ExpectIconsUncovered(*w.window);
        SaveShot(w.window.get(), "panel-one-message.png");
    }

    // No xrandr and a Wayland session, found at start after "no sensor".
    QTemporaryDir bin;
    kvtest::ScopedEnv path("PATH", bin.path().toUtf8());
    kvtest::ScopedEnv session("XDG_SESSION_TYPE", QByteArray("wayland"));
    E2eWindow w(bin.path(), [] { kvtest::SetIniValue("autoHiddenAfterAutoRun", false); });
    Show(w);
    const QStringList expected{ErrorMessageText(kWaylandSessionCode), ToolMissingText(DisplayFamily::X11),
                               ErrorMessageText(kNoSensorFoundCode)};
    EXPECT_EQ(Lines(*w.window), expected);
    EXPECT_EQ(w.window->noSensorLabel->toolTip(), expected.join('\n'));
    EXPECT_EQ(w.window->trayIcon->toolTip(), expected.first());
    ExpectIconsUncovered(*w.window);
    SaveShot(w.window.get(), "panel-three-messages.png");

    w.window->clearErrorMsg();
    EXPECT_TRUE(w.window->noSensorLabel->isHidden());
    EXPECT_EQ(w.window->trayIcon->toolTip(), w.window->windowTitle());
}

TEST_F(PanelMessagesTest, LinesEndBeforeWaitingSensorIcons) {
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
    QTemporaryDir bin;
    kvtest::ScopedEnv path("PATH", bin.path().toUtf8());
    E2eWindow w(bin.path(), [] { kvtest::SetIniValue("autoHiddenAfterAutoRun", false); });
    Show(w);
    // One display: the first sensor sits on it, the other two wait at the top right.
    SensorPort a(0x07060504030201), b(0x02030405060708), c(0x00AABBCCDDEEFF);
    for (SensorPort* port : {&a, &b, &c})
        ASSERT_NE(w.Plug(*port), nullptr);
    ASSERT_EQ(w.window->displayBmpList.size(), 1) << "this case wants the one monitor of Xvfb";
    QTest::qWait(100);

    int firstWaiting = w.window->width();
    for (const CMySensorBmp* sensor : w.window->sensorBmpList)
        if (!sensor->GetLinkedDisplay())
            firstWaiting = std::min(firstWaiting, Picture(sensor).left());
    ASSERT_LT(firstWaiting, 5 + 380) << "no waiting sensor icon where the lines would run";
    EXPECT_LT(w.window->noSensorLabel->geometry().right(), firstWaiting);
    EXPECT_TRUE(kvtest::ShownOnce(*w.window, ToolMissingText(DisplayFamily::X11)));
    ExpectIconsUncovered(*w.window);
    SaveShot(w.window.get(), "panel-message-beside-waiting-sensors.png");
}

}  // namespace
