// A second start brings back the panel that the first one hid in the tray,
// through the session bus or, without one, through the local socket; and at
// 200 % (Xft.dpi 192) the panel is twice its size.
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "wait_until.h"

namespace {

using kvtest::KvZelmoSession;
using kvtest::Ran;

// trayer on the test's X server, so that the panel can hide in the tray.
class TrayHost {
public:
    TrayHost()
    {
        trayer.start("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "200",
                                "--heighttype", "pixel", "--height", "30"});
        trayer.waitForStarted(5000);
    }
    ~TrayHost()
    {
        trayer.terminate();
        if (!trayer.waitForFinished(3000)) {
            trayer.kill();
            trayer.waitForFinished(3000);
        }
    }
    bool Running() const { return trayer.state() == QProcess::Running; }

private:
    QProcess trayer;
};

// The panel's size in device pixels, from the X server.
QSize WindowSize(const KvZelmoSession& session, const QString& window)
{
    const Ran ran = kvtest::RunTool("xdotool", {"getwindowgeometry", "--shell", window}, session.Environment());
    const QRegularExpressionMatch w = QRegularExpression("WIDTH=(\\d+)").match(ran.out);
    const QRegularExpressionMatch h = QRegularExpression("HEIGHT=(\\d+)").match(ran.out);
    return QSize(w.captured(1).toInt(), h.captured(1).toInt());
}

struct Reach {
    const char* name;
    bool bus;
};

class SecondStart : public testing::TestWithParam<Reach> {};

TEST_P(SecondStart, ShowsThePanelHiddenInTheTrayAndEndsWithZero)
{
    TrayHost tray;
    ASSERT_TRUE(tray.Running());
    kvtest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running());
    KvZelmoSession session(GetParam().bus ? bus.Address() : QString());

    QProcess* first = session.Start({});
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !session.VisibleWindows(first).isEmpty(); }, 15000))
        << first->readAllStandardError().toStdString();
    const QString window = session.VisibleWindows(first).first();
    // Its hide button, as a user clicks it (it hides only once the tray is there).
    ASSERT_TRUE(kvtest::WaitUntil([&] {
        kvtest::RunTool("xdotool", {"mousemove", "--window", window, "421", "22", "click", "1"}, session.Environment());
        return kvtest::WaitUntil([&] { return session.VisibleWindows(first).isEmpty(); }, 1000);
    }, 15000));

    const Ran second = session.Run({});
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(kvtest::WaitUntil([&] { return !session.VisibleWindows(first).isEmpty(); }, 10000));
    EXPECT_EQ(first->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Reaches, SecondStart, testing::Values(Reach{"SessionBus", true}, Reach{"LocalSocket", false}),
                         [](const testing::TestParamInfo<Reach>& info) { return std::string(info.param.name); });

TEST(HighResolution, PanelIsTwiceItsSizeAt200Percent)
{
    KvZelmoSession session{QString()};
    const QProcessEnvironment env = session.Environment();
    QProcess xrdb;
    xrdb.setProcessEnvironment(env);
    xrdb.start("xrdb", {"-merge"});
    xrdb.write("Xft.dpi: 192\n");
    xrdb.closeWriteChannel();
    ASSERT_TRUE(xrdb.waitForFinished(5000));

    QProcess* program = session.Start({});
    const bool shown = kvtest::WaitUntil([&] { return !session.VisibleWindows(program).isEmpty(); }, 15000);
    const QSize size = shown ? WindowSize(session, session.VisibleWindows(program).first()) : QSize();
    session.StopAll();
    kvtest::RunTool("xrdb", {"-remove"}, env);  // the other tests share the server
    ASSERT_TRUE(shown);
    EXPECT_EQ(size, QSize(960, 584));
}

}  // namespace
