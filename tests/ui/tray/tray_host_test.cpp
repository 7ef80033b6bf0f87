// The tray icon with a real tray host (trayer) on the private X server:
// it docks, a click shows the hidden window, a right click opens its menu,
// and minimise hides the window into it.
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include "home_window_fixture.h"

namespace {

// The test's own pointer only; clicks go through the X server like a user's.
void ClickAt(const QPoint& global, int button)
{
    const int rc = QProcess::execute("xdotool", {"mousemove", QString::number(global.x()),
                                                 QString::number(global.y()), "click", QString::number(button)});
    ASSERT_EQ(rc, 0) << "xdotool failed";
}

class TrayHostTest : public kvtest::HomeWindowTest {
protected:
    static void SetUpTestSuite()
    {
        trayer = new QProcess;
        trayer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        trayer->start("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "200",
                                 "--heighttype", "pixel", "--height", "30"});
        trayer->waitForStarted(5000);
        // SetUp reports a tray host that never appeared.
        (void)QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
    }
    static void TearDownTestSuite()
    {
        trayer->terminate();
        if (!trayer->waitForFinished(3000)) {
            trayer->kill();
            trayer->waitForFinished(3000);
        }
        delete trayer;
        trayer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(trayer->state(), QProcess::Running) << "trayer did not start";
        ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "the tray host did not appear";
        HomeWindowTest::SetUp();
        // Docked: the icon sits inside trayer's 200 x 30 strip at the top left.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->trayIcon->geometry().isEmpty(); }, 5000));
        icon = window->trayIcon->geometry();
        ASSERT_TRUE(QRect(0, 0, 200, 30).contains(icon)) << "icon at " << icon.x() << "," << icon.y();
    }

    static QProcess* trayer;
    QRect icon;
};

QProcess* TrayHostTest::trayer = nullptr;

TEST_F(TrayHostTest, MinimiseHidesAndATrayClickShowsTheWindowAgain)
{
    const QPoint pos = window->pos();
    QTest::mouseClick(window->minButton, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    ClickAt(icon.center(), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isVisible(); }, 3000));
    EXPECT_EQ(window->pos(), pos);

    // A click while it is visible changes nothing.
    ClickAt(icon.center(), 1);
    QTest::qWait(200);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->pos(), pos);
}

TEST_F(TrayHostTest, RightClickOpensTheTrayMenu)
{
    ClickAt(icon.center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->trayMenu->isVisible(); }, 3000));
    QStringList texts;
    for (const QAction* a : window->trayMenu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"显示窗口", "锁定旋转", "设置", "关于", "退出"}));
    QTest::keyClick(window->trayMenu, Qt::Key_Escape);
    EXPECT_FALSE(window->trayMenu->isVisible());
}

}  // namespace
