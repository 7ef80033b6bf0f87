// The monitor icon's menu and the touch and pen dialog, in the home window:
// choosing a device, moving it to another monitor, and a device that
// disappears and comes back while the dialog is open.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "touch_fixture.h"
#include "ui/cmydisplaybmp.h"
#include "ui/kvhomewindow.h"
#include "ui/kvtouchdevicedlg.h"

namespace {

using namespace kvtest;

// Fixture for the home window's touch dialog, built on the X11 fixture, so it only gets past SetUp
// when the Xorg server offers the test touchscreen and pen.
class TouchDialogTest : public TouchX11Test {
protected:
    void SetUp() override {
        TouchX11Test::SetUp();
        // GTEST_SKIP and fatal ASSERTs in the base SetUp return only from that function, so this
        // override checks both before going on to turn a second monitor on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With DUMMY1 on beside DUMMY0, the window shows two monitor icons, and a device can
        // belong to a monitor other than the one whose dialog is open.
        TwoMonitors();
    }
    void TearDown() override {
        // The window is destroyed before the global pointer that MakeWindow set is cleared; the
        // extra master is then unplugged so no later test finds it (the base SetUp unplugs it
        // too).
        window.reset();
        pgHomeWindow = nullptr;
        PlugHotplugged(false);
    }

    void MakeWindow() {
        window = std::make_unique<KVHomeWindow>();
        pgHomeWindow = window.get();
        // Both periodic timers are stopped so the icon list changes only when the test refreshes
        // it; the one manual refresh fills displayBmpList, which DisplayIcon and the right-click
        // depend on.
        window->displayRefreshTimer->stop();
        window->comPortCheckTimer->stop();
        window->refreshDisplayItems();
        window->show();
    }

    // Finds the icon by its output name, such as "DUMMY1"; returns nullptr when the window lists
    // no such monitor.
    CMyDisplayBmp* DisplayIcon(const QString& name) const {
        for (CMyDisplayBmp* icon : window->displayBmpList)
            if (icon->GetDisplayUIDString() == name)
                return icon;
        return nullptr;
    }

    // Right-clicks the monitor's icon, picks the menu's one entry and runs
    // `inside` while the dialog is open; closes the dialog afterwards.
    void WithTouchDialog(const QString& monitor, const std::function<void(KVTouchDeviceDlg*)>& inside) {
        CMyDisplayBmp* icon = DisplayIcon(monitor);
        ASSERT_NE(icon, nullptr);
        // Set only by the inner timer once the dialog is found; a failed ASSERT inside either
        // lambda returns from that lambda alone, so the check at the end still reports it.
        bool ran = false;
        // The right-click opens a popup whose event loop runs inside the mouse calls below, so the
        // checks must run from timers that fire in that loop.
        QTimer::singleShot(50, [&] {
            // Held by QPointer because triggering the action may delete the menu; it is checked
            // again before close().
            QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_FALSE(menu.isNull());
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("触摸屏和手写笔…"));
            // Armed before trigger() so that it can fire while the triggered action is still
            // running and the dialog is showing.
            QTimer::singleShot(50, [&] {
                QPointer<KVTouchDeviceDlg> dialog = window->findChild<KVTouchDeviceDlg*>();
                ASSERT_FALSE(dialog.isNull());
                ran = true;
                // The callback may close or delete the dialog itself, so the QPointer is checked
                // again before closing.
                inside(dialog);
                if (dialog)
                    dialog->close();
            });
            menu->actions().first()->trigger();
            if (menu)
                menu->close();
        });
        // Through the window, as a real click: whatever lies over the icon would take it.
        const QPoint at = icon->geometry().topLeft() + QPoint(20, 100);
        // Press and release go to the window's handle, not to the icon widget, so Qt delivers them
        // to whatever widget lies under the point.
        QTest::mousePress(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        EXPECT_TRUE(ran);
    }

    // Only a visible box named "touchDeviceBox" whose text is the device name counts; a hidden row
    // is treated as absent.
    static QCheckBox* Box(KVTouchDeviceDlg* dialog, const QString& device) {
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>("touchDeviceBox"))
            if (box->text() == device && !box->isHidden())
                return box;
        return nullptr;
    }
    static QString Note(KVTouchDeviceDlg* dialog, const QString& device) {
        // Returns "no row" when no visible note exists; no expected text equals that, so a missing
        // row fails the comparison instead of passing as an empty note.
        for (QLabel* note : dialog->findChildren<QLabel*>("touchDeviceNote:" + device))
            if (!note->isHidden())
                return note->text();
        return "no row";
    }

    std::unique_ptr<KVHomeWindow> window;
};

TEST_F(TouchDialogTest, ChoosingADeviceStoresItAndMapsItOntoThatMonitor) {
    MakeWindow();
    WithTouchDialog("DUMMY1", [&](KVTouchDeviceDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("触摸屏和手写笔：DUMMY1"));
        // The rows can appear after the dialog opens, so the test waits for them.
        ASSERT_EVENTUALLY_TRUE(Box(dialog, kPen) && Box(dialog, kTouchscreen));
        EXPECT_EQ(Box(dialog, kXtestPointer), nullptr);  // not a touch or pen device
        EXPECT_FALSE(Box(dialog, kPen)->isChecked());

        // Saves a picture of the dialog when the environment variable names a file.
        if (!qEnvironmentVariableIsEmpty("KVZELMO_TOUCH_SHOT"))
            dialog->grab().save(qEnvironmentVariable("KVZELMO_TOUCH_SHOT"));
        QTest::mouseClick(Box(dialog, kPen), Qt::LeftButton, Qt::NoModifier, QPoint(8, 14));
        // The click stores the choice right away: DUMMY1's list becomes exactly "Test Pen".
        EXPECT_EQ(TouchList("DUMMY1"), QString(kPen));
        EXPECT_DEVICE_ON_OUTPUT(Display(), kPen, kXtestPointer, "DUMMY1");
        ASSERT_EVENTUALLY_TRUE(Box(dialog, kPen) && Box(dialog, kPen)->isChecked());
    });
}

TEST_F(TouchDialogTest, TickingADeviceOfAnotherMonitorMovesIt) {
    // Pen and touchscreen are both stored for DUMMY1 and joined by ';'.
    SetTouchList("DUMMY1", QString(kPen) + ";" + kTouchscreen);
    MakeWindow();
    EXPECT_DEVICE_ON_OUTPUT(Display(), kPen, kXtestPointer, "DUMMY1");
    WithTouchDialog("DUMMY0", [&](KVTouchDeviceDlg* dialog) {
        ASSERT_EVENTUALLY_TRUE(Box(dialog, kPen));
        EXPECT_FALSE(Box(dialog, kPen)->isChecked());
        // The unticked pen's note names its current owner.
        EXPECT_EQ(Note(dialog, kPen), QStringLiteral("属于 DUMMY1"));
        Box(dialog, kPen)->click();
    });
    // Ticking moves only the pen: DUMMY1 keeps its touchscreen, and both devices are remapped onto
    // their own monitors.
    EXPECT_EQ(TouchList("DUMMY0"), QString(kPen));
    EXPECT_EQ(TouchList("DUMMY1"), QString(kTouchscreen));
    EXPECT_DEVICE_ON_OUTPUT(Display(), kPen, kXtestPointer, "DUMMY0");
    EXPECT_DEVICE_ON_OUTPUT(Display(), kTouchscreen, kXtestPointer, "DUMMY1");

    // Unticking gives it back to the whole screen.
    WithTouchDialog("DUMMY0", [&](KVTouchDeviceDlg* dialog) {
        ASSERT_EVENTUALLY_TRUE(Box(dialog, kPen));
        Box(dialog, kPen)->click();
    });
    // Unticking DUMMY0's only device stores an empty list, and the pen's matrix goes back to the
    // identity.
    EXPECT_EQ(TouchList("DUMMY0"), QString());
    ASSERT_EVENTUALLY_TRUE(NearlyEqual(XinputMatrix(Display(), kPen), IdentityTouchMatrix()));
}

TEST_F(TouchDialogTest, DeviceThatDisappearsStaysListedAndIsMappedWhenItComesBack) {
    // Stored and plugged before the window opens, the device starts out ticked with an empty note.
    SetTouchList("DUMMY1", kHotplugged);
    PlugHotplugged(true);
    MakeWindow();
    WithTouchDialog("DUMMY1", [&](KVTouchDeviceDlg* dialog) {
        ASSERT_EVENTUALLY_TRUE(Box(dialog, kHotplugged));
        EXPECT_TRUE(Box(dialog, kHotplugged)->isChecked());
        EXPECT_EQ(Note(dialog, kHotplugged), QString());

        // Unplugged while the dialog is open, the row stays and stays ticked, and only its note
        // changes; replugging clears the note and maps the device again without reopening the
        // dialog.
        PlugHotplugged(false);
        ASSERT_EVENTUALLY_EQ(Note(dialog, kHotplugged), QStringLiteral("未连接"));
        EXPECT_TRUE(Box(dialog, kHotplugged)->isChecked());

        PlugHotplugged(true);
        ASSERT_EVENTUALLY_EQ(Note(dialog, kHotplugged), QString());
        EXPECT_DEVICE_ON_OUTPUT(Display(), kHotplugged, kXtestPointer, "DUMMY1");
    });
}

}  // namespace
