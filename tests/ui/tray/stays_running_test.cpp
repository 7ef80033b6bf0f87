// The program ends only when asked: every path through the tray menu, the
// application menu, the sensor icon's menu and the dialogs they open leaves
// the event loop running, whether the window is visible, hidden into the
// tray, or was hidden from the start and never shown.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "temp_work_dir.h"
#include "ui/cmysensorbmp.h"
#include "ui/cutil.h"
#include "ui/display_context_menu.h"
#include "ui/kvhomewindow.h"
#include "ui/kvsensorconfigdlg.h"
#include "ui/kvsettingdlg.h"
#include "ui/kvtouchdevicedlg.h"

namespace {

// Takes the place of the desktop's browser.
class LinkSink : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// One step of a user's walk; true once it could be done.
using Step = std::function<bool()>;

template <typename T>
T* VisibleTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// Runs `action` from the event loop, so a modal loop it opens does not hold
// up the steps that follow.
Step Later(std::function<void()> action)
{
    return [action] {
        QTimer::singleShot(0, action);
        return true;
    };
}

Step ChooseInOpenMenu(const QString& text)
{
    return [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        for (QAction* a : menu->actions()) {
            if (a->text() == text) {
                // From the event loop: the entry may open a modal loop of its own.
                const QPoint at = menu->actionGeometry(a).center();
                QTimer::singleShot(0, menu, [menu, at] { QTest::mouseClick(menu, Qt::LeftButton, {}, at); });
                return true;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        menu->close();
        return true;
    };
}

template <typename T>
Step PressEscapeOn()
{
    return [] {
        T* w = VisibleTopLevel<T>();
        if (!w)
            return false;
        QTest::keyClick(w, Qt::Key_Escape);
        return true;
    };
}

// A button of the box, or Escape when the box has no such button.
Step AnswerQuestion(QMessageBox::StandardButton answer)
{
    return [answer] {
        auto* box = VisibleTopLevel<QMessageBox>();
        if (!box)
            return false;
        if (QAbstractButton* button = box->button(answer))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Escape);
        return true;
    };
}

Step ClickSettingBox(const char* name)
{
    return [name] {
        auto* dlg = VisibleTopLevel<KVSettingDlg>();
        if (!dlg)
            return false;
        QTest::mouseClick(dlg->findChild<QCheckBox*>(QString::fromLatin1(name)), Qt::LeftButton);
        return true;
    };
}

// Steps run one after another from a timer inside the event loop. The
// result is what QApplication::exec returned: 42 when the loop was still
// running half a second after the last step, anything else when something
// ended it.
int RunInEventLoop(const std::vector<Step>& steps, size_t* reached)
{
    *reached = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (*reached < steps.size() && steps[*reached]())
            ++*reached;
        if (*reached == steps.size()) {
            tick.stop();
            QTimer::singleShot(500, [] { QCoreApplication::exit(42); });
        }
    });
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    tick.start(30);
    stuck.start(15000);
    const int result = QApplication::exec();
    // Whatever the walk left open (e.g. a step that never matched) goes now.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible())
            dlg->reject();
    return result;
}

enum class WindowState { Visible, HiddenIntoTray, StartedHidden };

struct Flow {
    const char* name;
    std::function<std::vector<Step>(KVHomeWindow*, CMySensorBmp*)> steps;
};

const Flow kFlows[] = {
    {"TraySettingsThenEscape",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->traySettingAction->trigger(); }), PressEscapeOn<KVSettingDlg>()};
     }},
    {"TraySettingsClickBoxThenClose",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->traySettingAction->trigger(); }),
                                  ClickSettingBox("disableAllSensorCheckBox"), ClickSettingBox("disableAllSensorCheckBox"),
                                  [] {
                                      VisibleTopLevel<KVSettingDlg>()->close();
                                      return true;
                                  }};
     }},
    {"TrayAboutLink",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->trayAboutAction->trigger(); })};
     }},
    {"TrayExitAnsweredNo",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->trayExitAction->trigger(); }), AnswerQuestion(QMessageBox::No)};
     }},
    {"TrayExitEscaped",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->trayExitAction->trigger(); }),
                                  AnswerQuestion(QMessageBox::Cancel)};
     }},
    {"AppMenuSettingsThenEscape",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->mainWindowMenu_AppSettings(); }), ChooseInOpenMenu("系统设置"),
                                  PressEscapeOn<KVSettingDlg>()};
     }},
    {"AppMenuLinks",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->mainWindowMenu_AppSettings(); }), ChooseInOpenMenu("如何使用"),
                                  Later([w] { w->mainWindowMenu_AppSettings(); }), ChooseInOpenMenu("检查更新"),
                                  Later([w] { w->mainWindowMenu_AppSettings(); }), ChooseInOpenMenu("关于Zelmo")};
     }},
    {"AppMenuExitAnsweredNo",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->mainWindowMenu_AppSettings(); }), ChooseInOpenMenu("退出系统"),
                                  AnswerQuestion(QMessageBox::No)};
     }},
    {"AppMenuDismissed",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { w->mainWindowMenu_AppSettings(); }), PressEscapeOn<QMenu>()};
     }},
    {"SensorMenuDisableAndEnable",
     [](KVHomeWindow*, CMySensorBmp* s) {
         return std::vector<Step>{Later([s] { QTest::mouseRelease(s, Qt::RightButton); }),
                                  ChooseInOpenMenu("关闭传感器"),
                                  Later([s] { QTest::mouseRelease(s, Qt::RightButton); }),
                                  ChooseInOpenMenu("开启传感器")};
     }},
    {"SensorConfigDialogThenEscape",
     [](KVHomeWindow*, CMySensorBmp* s) {
         return std::vector<Step>{Later([s] { QTest::mouseRelease(s, Qt::RightButton); }),
                                  ChooseInOpenMenu("传感器设置"), PressEscapeOn<KVSensorConfigDlg>()};
     }},
    {"SensorConfigDialogClosedByItsCloseButton",
     [](KVHomeWindow*, CMySensorBmp* s) {
         return std::vector<Step>{Later([s] { s->ShowConfigDlg(); }), [] {
                                      auto* dlg = VisibleTopLevel<KVSensorConfigDlg>();
                                      if (dlg)
                                          dlg->close();
                                      return dlg != nullptr;
                                  }};
     }},
    {"DisplayMenuTouchDialogThenEscape",
     [](KVHomeWindow* w, CMySensorBmp*) {
         return std::vector<Step>{Later([w] { ShowDisplayContextMenu(w->displayBmpList.value(0), QPoint(300, 300)); }),
                                  ChooseInOpenMenu("触摸屏和手写笔…"), PressEscapeOn<KVTouchDeviceDlg>()};
     }},
};

struct Case {
    WindowState state;
    const Flow* flow;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << static_cast<int>(c.state) << "/" << c.flow->name;
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (WindowState state : {WindowState::Visible, WindowState::HiddenIntoTray, WindowState::StartedHidden})
        for (const Flow& flow : kFlows)
            cases.push_back({state, &flow});
    return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    const char* state = info.param.state == WindowState::Visible          ? "Visible"
                        : info.param.state == WindowState::HiddenIntoTray ? "Hidden"
                                                                          : "StartedHidden";
    return std::string(state) + "_" + info.param.flow->name;
}

class StaysRunning : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        QFile ini(QString::fromUtf8(kConfigFileName));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nautoHiddenAfterAutoRun=false\n");
        ini.close();
        QDesktopServices::setUrlHandler("http", &links, "open");

        window = std::make_unique<KVHomeWindow>();
        pgHomeWindow = window.get();
        window->comPortCheckTimer->stop();
        window->displayRefreshTimer->stop();
        window->refreshDisplayItems();  // a display icon for its menu
        ASSERT_FALSE(window->displayBmpList.isEmpty());
        RegDeviceParam param;
        param.instanceNumber = 1;
        param.deviceId = 0x0000000004030201LL;
        window->createSensorDevice(&param);
        sensor = window->sensorBmpList.value(0);
        ASSERT_NE(sensor, nullptr);

        switch (GetParam().state) {
        case WindowState::Visible:
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            break;
        case WindowState::HiddenIntoTray:
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            window->hide();  // what the minimise button does with a tray host
            break;
        case WindowState::StartedHidden:
            window->hide();  // what construction does for a hidden start
            break;
        }
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("http");
        pgHomeWindow = nullptr;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    kvtest::TempWorkDir work;
    LinkSink links;
    std::unique_ptr<KVHomeWindow> window;
    CMySensorBmp* sensor = nullptr;
};

TEST_P(StaysRunning, OnlyTheExitQuestionEndsTheProgram)
{
    const bool wasVisible = window->isVisible();
    size_t reached = 0;
    const std::vector<Step> steps = GetParam().flow->steps(window.get(), sensor);
    const int result = RunInEventLoop(steps, &reached);
    EXPECT_EQ(reached, steps.size()) << "the walk stopped at step " << reached;
    EXPECT_EQ(result, 42) << "the event loop ended while the walk went on (result " << result << ")";
    EXPECT_EQ(window->isVisible(), wasVisible);
}

INSTANTIATE_TEST_SUITE_P(Flows, StaysRunning, testing::ValuesIn(AllCases()), CaseName);

// The window manager's close (Alt+F4, a task bar entry) puts the panel away
// like the minimise button; it does not end the program.
TEST(WindowClose, PutsThePanelAwayAndKeepsRunning)
{
    kvtest::TempWorkDir work;
    KVHomeWindow window;
    pgHomeWindow = &window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    size_t reached = 0;
    const int result = RunInEventLoop({Later([&window] { window.close(); })}, &reached);
    pgHomeWindow = nullptr;
    EXPECT_EQ(result, 42);
    // Without a tray host it is minimised, so the task bar still reaches it.
    EXPECT_TRUE(window.isMinimized() || (!window.isVisible() && QSystemTrayIcon::isSystemTrayAvailable()));
}

}  // namespace

#include "stays_running_test.moc"
