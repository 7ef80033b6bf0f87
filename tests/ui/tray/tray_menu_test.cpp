// The home window's menus, web links, exit question and minimise, without a
// tray host on the X server.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

#include "dialog_test_util.h"
#include "home_window_fixture.h"
#include "ports/port_events.h"
#include "ui/kvsettingdlg.h"
#include "ui/maker_service.h"

namespace {

// Takes the place of the desktop's browser for http links.
class UrlRecorder : public QObject {
    Q_OBJECT

public slots:
    // Registered as the http handler by name in TrayMenuTest::SetUp, so the slot must stay called
    // open; each link the window opens lands here instead of in a browser.
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// Builds the expected service link; for example ServiceUrl("1001") gives the host followed by
// /zelmo/terminal/service.asp?os=3001&service_code=1001, and callers append any version and model
// parameters.
QString ServiceUrl(const char* rest)
{
    return QString::fromUtf8(kMakerServiceHost) + "/zelmo/terminal/service.asp?os=3001&service_code=" + rest;
}

// Separators appear as "--" so an expected list also pins where the menu's dividers fall.
QStringList Texts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return texts;
}

// The application menu opens as a popup, so the active popup widget is that menu; the result is
// null when the click opened nothing.
QMenu* OpenAppMenu(KVHomeWindow& window)
{
    QTest::mouseClick(window.menuButton, Qt::LeftButton);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Clicks the entry as a user does; the menu closes and the action fires.
void Choose(QMenu* menu, const QString& text)
{
    // Matches on the full entry text; when nothing matches, the failure is recorded and the menu
    // is left open.
    for (QAction* a : menu->actions()) {
        if (a->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            QCoreApplication::processEvents();  // the command runs from the event loop
            return;
        }
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
}

// Only visible dialogs count, so one already closed but not yet deleted is not reported as open.
QList<KVSettingDlg*> OpenSettingDialogs(KVHomeWindow& window)
{
    QList<KVSettingDlg*> open;
    for (KVSettingDlg* dlg : window.findChildren<KVSettingDlg*>())
        if (dlg->isVisible())
            open << dlg;
    return open;
}

// Runs on an X server with no tray host; the http handler is installed after the base SetUp and
// removed before the base TearDown, so it covers the whole test body.
class TrayMenuTest : public kvtest::HomeWindowTest {
protected:
    void SetUp() override
    {
        // Checked before the window exists: minimise and the tray menu behave differently when a
        // tray host is present.
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "these tests expect no tray host";
        HomeWindowTest::SetUp();
        QDesktopServices::setUrlHandler("http", &recorder, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("http");
        HomeWindowTest::TearDown();
    }

    // Escape rejects each open dialog, and the posted deferred deletes are then delivered, so a
    // dialog deleted later on close is already gone before the next object count.
    void CloseSettingDialogs()
    {
        for (KVSettingDlg* dlg : OpenSettingDialogs(*window))
            QTest::keyClick(dlg, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    UrlRecorder recorder;
};

TEST_F(TrayMenuTest, TrayIconCarriesShowLockAndTheThreeEntries)
{
    ASSERT_NE(window->trayIcon, nullptr);
    EXPECT_TRUE(window->trayIcon->isVisible());
    EXPECT_EQ(window->trayIcon->contextMenu(), window->trayMenu);
    // The tray menu cannot be popped up without a host, so only its action list is checked.
    EXPECT_EQ(Texts(window->trayMenu), (QStringList{"显示窗口", "锁定旋转", "--", "设置", "关于", "--", "退出"}));
    EXPECT_TRUE(window->trayLockAction->isCheckable());
    EXPECT_FALSE(window->trayIcon->icon().pixmap(16).isNull());
}

TEST_F(TrayMenuTest, AppMenuOpensOverTheButtonWithNothingSelected)
{
    QMenu* menu = OpenAppMenu(*window);
    ASSERT_NE(menu, nullptr);
    // A parentless menu is not among the window's children, which is why the freeing test also
    // counts application-wide widgets.
    EXPECT_EQ(menu->parent(), nullptr);
    EXPECT_EQ(menu->pos(), window->menuButton->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(menu->activeAction(), nullptr);
    EXPECT_EQ(Texts(menu),
              (QStringList{"系统设置", "--", "如何使用", "--", "检查更新", "--", "关于Zelmo", "--", "退出系统"}));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(TrayMenuTest, EveryEntryReachesItsCommand)
{
    enum class Effect { Link, SettingsDialog, ExitQuestion };
    struct Case {
        const char* entry;
        bool tray;  // the tray menu, else the application menu
        Effect effect;
        QString url;
    };
    // Expected model=0 in the about links, because no sensor is registered and TearDown resets
    // gCurrentDeviceModelID after each test.
    const QString version = "&version=1.0.0.0";
    const Case cases[] = {
        {"系统设置", false, Effect::SettingsDialog, {}},
        {"如何使用", false, Effect::Link, ServiceUrl("1001")},
        {"检查更新", false, Effect::Link, ServiceUrl("6000") + version},
        {"关于Zelmo", false, Effect::Link, ServiceUrl("1000") + version + "&model=0"},
        {"退出系统", false, Effect::ExitQuestion, {}},
        {"设置", true, Effect::SettingsDialog, {}},
        {"关于", true, Effect::Link, ServiceUrl("1000") + version + "&model=0"},
        {"退出", true, Effect::ExitQuestion, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Cleared for each entry, so the size checks below count only what this entry opened.
        recorder.urls.clear();
        auto seen = std::make_shared<kvtest::SeenMessageBox>();
        // The question is modal; answering No in advance lets its loop return so the walk goes on
        // to the next entry.
        if (c.effect == Effect::ExitQuestion)
            kvtest::AnswerNextMessageBox(QMessageBox::No, seen);
        // Without a tray host the tray menu cannot be shown, so each matching action is triggered
        // directly.
        if (c.tray) {
            // Without a tray host the menu cannot be shown; its actions still fire.
            for (QAction* a : window->trayMenu->actions())
                if (a->text() == c.entry)
                    a->trigger();
        } else {
            QMenu* menu = OpenAppMenu(*window);
            ASSERT_NE(menu, nullptr);
            Choose(menu, c.entry);
            // Choosing an entry must also close the menu.
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        switch (c.effect) {
        case Effect::Link:
            ASSERT_EQ(recorder.urls.size(), 1);
            EXPECT_EQ(recorder.urls.first().toString(), c.url);
            break;
        case Effect::SettingsDialog: {
            const auto dialogs = OpenSettingDialogs(*window);
            ASSERT_EQ(dialogs.size(), 1);
            EXPECT_EQ(dialogs.first()->windowModality(), Qt::WindowModal);
            CloseSettingDialogs();
            break;
        }
        case Effect::ExitQuestion:
            EXPECT_TRUE(seen->seen);
            break;
        }
        // No entry may open more than one link.
        EXPECT_TRUE(recorder.urls.size() <= 1);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(TrayMenuTest, AboutLinkCarriesTheRegisteredModel)
{
    RegDeviceParam param;
    param.instanceNumber = 1;
    // With modelCode 7 registered, the about link ends in &model=7 instead of the default
    // &model=0.
    param.deviceId = 0x0000000000030201LL;
    param.modelCode = 7;
    window->createSensorDevice(&param);
    window->onMenu_aboutAction();
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first().toString(), ServiceUrl("1000") + "&version=1.0.0.0&model=7");
}

TEST_F(TrayMenuTest, ExitEndsTheLoopWithZeroOnlyOnYes)
{
    struct Case {
        const char* what;
        std::function<void(KVHomeWindow&)> trigger;
        QMessageBox::StandardButton answer;
        int loopResult;  // 42: the loop went on until the test ended it
    };
    const Case cases[] = {
        {"close button, No", [](KVHomeWindow& w) { QTest::mouseClick(w.closeButton, Qt::LeftButton); },
         QMessageBox::No, 42},
        {"close button, Yes", [](KVHomeWindow& w) { QTest::mouseClick(w.closeButton, Qt::LeftButton); },
         QMessageBox::Yes, 0},
        {"tray exit, Yes", [](KVHomeWindow& w) { w.trayExitAction->trigger(); }, QMessageBox::Yes, 0},
        {"app menu exit, No", [](KVHomeWindow& w) { Choose(OpenAppMenu(w), "退出系统"); }, QMessageBox::No, 42},
    };
    // Each case runs a real event loop: Yes makes the window end it with 0, while No leaves it
    // running until giveUp exits it with 42 after 300 ms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint pos = window->pos();
        auto seen = std::make_shared<kvtest::SeenMessageBox>();
        QTimer giveUp;  // destroyed with this case, so it never reaches a later loop
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(42); });
        // Queued so the trigger runs inside exec; the answer is armed before the trigger because
        // the question box opens a modal loop of its own.
        QTimer::singleShot(0, window.get(), [&] {
            kvtest::AnswerNextMessageBox(c.answer, seen);
            c.trigger(*window);
            giveUp.start(300);
        });
        EXPECT_EQ(QApplication::exec(), c.loopResult);
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->title, QStringLiteral("确认"));
        EXPECT_EQ(seen->text, QStringLiteral("确定要退出吗?"));
        EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::No);
        // The question has no default button, so Enter alone cannot confirm the exit.
        EXPECT_FALSE(seen->hasDefaultButton);
        EXPECT_EQ(seen->parent, window.get());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->pos(), pos);
    }
}

// The tray's lock, the settings dialog's "disable all sensors" and the stored
// setting are one switch: each place shows what another one set.
TEST_F(TrayMenuTest, LockRotationIsTheSettingsDialogsSwitch)
{
    EXPECT_FALSE(window->trayLockAction->isChecked());
    window->trayLockAction->trigger();
    EXPECT_TRUE(gDisableAllSensor);
    // The setting is read back from the file in the test's own working directory, where the lock
    // must already be stored.
    EXPECT_EQ(QSettings(kConfigFileName, QSettings::IniFormat).value("disableAllSensor").toString(), "true");

    window->onMenu_setting();
    const auto dialogs = OpenSettingDialogs(*window);
    ASSERT_EQ(dialogs.size(), 1);
    auto* box = dialogs.first()->findChild<QCheckBox*>("disableAllSensorCheckBox");
    EXPECT_TRUE(box->isChecked());
    // Unticked in the open dialog: the tray follows; locked from outside: the dialog follows.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(gDisableAllSensor);
    EXPECT_FALSE(window->trayLockAction->isChecked());
    // Locking from outside the dialog reports Done and is mirrored at once by both the open
    // dialog's box and the tray action.
    EXPECT_EQ(window->setRotationLocked(true), PanelChange::Done);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(window->trayLockAction->isChecked());
    CloseSettingDialogs();
    // gDisableAllSensor is a global that outlives this window, so the lock is released before the
    // next test starts.
    window->setRotationLocked(false);
}

TEST_F(TrayMenuTest, ShowWindowBringsBackAMinimisedPanel)
{
    window->showMinimized();
    // Minimising may take effect asynchronously on the X server, so the test waits for the state
    // before triggering.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isMinimized(); }, 2000));
    window->trayShowAction->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

// No tray to come back from: hiding would leave the program unreachable.
TEST_F(TrayMenuTest, MinimiseWithoutTrayHostKeepsTheWindowReachable)
{
    // Without a tray host the panel is minimised rather than hidden, so the task bar can still
    // reach it.
    QTest::mouseClick(window->minButton, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
}

TEST_F(TrayMenuTest, EachSettingsRequestOpensItsOwnDialog)
{
    // Two requests give two separate dialogs, each window-modal and parented to the window.
    window->onMenu_setting();
    window->onMenu_setting();
    const auto dialogs = OpenSettingDialogs(*window);
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_NE(dialogs[0], dialogs[1]);
    for (KVSettingDlg* dlg : dialogs) {
        EXPECT_EQ(dlg->parentWidget(), window.get());
        EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    }
    CloseSettingDialogs();
}

// Menus and dialogs are built for each request; closing them must free them.
TEST_F(TrayMenuTest, ClosedMenusAndDialogsAreFreed)
{
    // The timers would add display icons in the middle of the count, and a
    // scan run by a port event (any /dev/ttyUSB… coming or going) its helpers.
    window->displayRefreshTimer->stop();
    window->comPortCheckTimer->stop();
    delete window->portEvents;
    window->portEvents = nullptr;
    // Delivered before the baselines are taken, so objects already scheduled for deletion do not
    // inflate them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Three baselines: the window's own children, every widget in the application (this also
    // catches parentless menus), and the top-level windows.
    const int windowObjects = window->findChildren<QObject*>().size();
    const int widgets = QApplication::allWidgets().size();
    const int topLevels = QApplication::topLevelWidgets().size();

    // 100 rounds: odd rounds close the menu by choosing a link, even rounds by Escape, and every
    // round also opens and closes one settings dialog.
    for (int i = 0; i < 100; ++i) {
        QMenu* menu = OpenAppMenu(*window);
        ASSERT_NE(menu, nullptr);
        if (i % 2)
            Choose(menu, "如何使用");  // closed by choosing an entry
        else
            QTest::keyClick(menu, Qt::Key_Escape);
        window->onMenu_setting();
        CloseSettingDialogs();
    }
    EXPECT_EQ(window->findChildren<QObject*>().size(), windowObjects);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);
    // One link for each odd i from 0 to 99, giving 50.
    EXPECT_EQ(recorder.urls.size(), 50);
}

}  // namespace

#include "tray_menu_test.moc"
