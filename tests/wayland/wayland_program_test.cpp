// The real program in a wlroots session: it picks the family by itself,
// keeps its panel on X11 (the test's Xvfb stands in for Xwayland), and the
// tools it runs get the session's environment, not what the panel set for
// Qt (QT_QPA_PLATFORM=xcb, QT_XCB_GL_INTEGRATION=none).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "ui/error_messages.h"
#include "wait_until.h"
#include "wayland_compositor.h"

namespace {

// Processes whose environment carries `marker` ("NAME=VALUE"), as "PID COMMAND".
QStringList ProcessesWith(const QByteArray& marker) {
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toInt(&numeric);
        QFile environ("/proc/" + pid + "/environ");
        if (!numeric || !environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(marker))
            continue;
        QFile comm("/proc/" + pid + "/comm");
        comm.open(QIODevice::ReadOnly);
        found << pid + " " + QString::fromLocal8Bit(comm.readAll().trimmed());
    }
    return found;
}

TEST(WaylandProgram, ChoosesWlrootsKeepsTheX11PanelAndGivesToolsTheSessionEnvironment) {
    QString why;
    auto phoc = kvtest::WaylandCompositor::Start(kvtest::WaylandCompositor::Kind::Phoc, &why);
    if (!phoc)
        GTEST_SKIP() << "phoc unavailable: " << why.toStdString();
    QTemporaryDir tools, tmp, work;
    // A wlr-randr that writes down the environment it was given, then does its job.
    const QString envLog = tools.filePath("env.log");
    QFile script(tools.filePath("wlr-randr"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\nenv > '" + envLog + "'\nexec /usr/bin/wlr-randr \"$@\"\n").toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = phoc->environment();
    env.insert("PATH", tools.path() + ":" + env.value("PATH"));
    env.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    env.insert("XDG_CURRENT_DESKTOP", "sway");
    env.insert("TMPDIR", tmp.path());
    // No session bus here: nothing kvZelmo starts, nor Qt inside it, may
    // start one (dbus-launch --autolaunch) that outlives it.
    const QByteArray marker = "KVZELMO_TEST_RUN=" + QFileInfo(tmp.path()).fileName().toUtf8();
    env.insert("KVZELMO_TEST_RUN", QFileInfo(tmp.path()).fileName());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(KVZELMO_BINARY), QStringList());
    ASSERT_TRUE(program.waitForStarted(5000));

    // The window lists the outputs at start, through the wrapper.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(envLog) && clock.elapsed() < 15000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(envLog)) << "wlr-randr never ran";
    QThread::msleep(200);  // let the wrapper finish writing
    QFile logFile(envLog);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString seen = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(seen.contains("WAYLAND_DISPLAY=" + env.value("WAYLAND_DISPLAY")));
    EXPECT_FALSE(seen.contains("QT_XCB_GL_INTEGRATION")) << "the panel's own Qt setting leaked";
    EXPECT_FALSE(seen.contains("QT_QPA_PLATFORM")) << "the panel's own Qt setting leaked";

    // The panel is an X11 window on the test's X server.
    bool shown = false;
    for (clock.restart(); !shown && clock.elapsed() < 10000; QThread::msleep(50)) {
        QProcess xdotool;
        xdotool.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(program.processId()),
                                  "--name", "^Falkrin"});
        shown = xdotool.waitForFinished(5000) && !xdotool.readAllStandardOutput().trimmed().isEmpty();
    }
    EXPECT_TRUE(shown) << "no panel window on the X server";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QString stderrText = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(stderrText.contains("monitors turned through wlroots")) << stderrText.toStdString();
    EXPECT_TRUE(kvtest::WaitUntil([&] { return ProcessesWith(marker).isEmpty(); }, 5000))
        << ProcessesWith(marker).join(", ").toStdString();
    for (const QString& left : ProcessesWith(marker))
        ::kill(left.section(' ', 0, 0).toInt(), SIGTERM);
}

// phoc whose tool is missing or failing: kvZelmo still knows the family by
// the compositor's own signs, and says what to install or what went wrong,
// instead of falling back to Xwayland's outputs or to "no monitor".
struct BrokenToolCase {
    const char* name;
    const char* wlrRandr;  // the script put on PATH; nullptr: none at all
    QStringList failLines;
};

class WlrootsToolTest : public testing::TestWithParam<BrokenToolCase> {};

TEST_P(WlrootsToolTest, CheckNamesTheRealCause) {
    QString why;
    auto phoc = kvtest::WaylandCompositor::Start(kvtest::WaylandCompositor::Kind::Phoc, &why);
    if (!phoc)
        GTEST_SKIP() << "phoc unavailable: " << why.toStdString();
    QTemporaryDir tools, tmp, config;
    if (GetParam().wlrRandr) {
        QFile script(tools.filePath("wlr-randr"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(GetParam().wlrRandr);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment env = phoc->environment();
    env.insert("PATH", tools.path());
    env.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("LC_ALL", "C");
    QProcess check;
    check.setProcessEnvironment(env);
    check.start(QStringLiteral(KVZELMO_BINARY), {"--check"});
    ASSERT_TRUE(check.waitForFinished(30000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    EXPECT_EQ(check.exitCode(), 1) << out.toStdString() << check.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("ok   display family: wlroots")) << out.toStdString();
    for (const QString& line : GetParam().failLines)
        EXPECT_TRUE(out.contains("fail " + line)) << line.toStdString() << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains("Xorg")) << out.toStdString();
    EXPECT_FALSE(out.contains("no monitor found")) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WlrootsToolTest,
    testing::Values(
        BrokenToolCase{"NotInstalled", nullptr,
                       {"wlr-randr not found on PATH; install it: sudo apt install wlr-randr",
                        "monitors cannot be listed (wlroots): wlr-randr not found"}},
        BrokenToolCase{"Failing", "#!/bin/sh\necho 'failed to connect to display' >&2\nexit 1\n",
                       {"monitors cannot be listed (wlroots): wlr-randr exited with status 1: failed to connect to "
                        "display"}}),
    [](const testing::TestParamInfo<BrokenToolCase>& info) { return std::string(info.param.name); });

TEST(WaylandProgram, PhocWithoutWlrRandrSaysWhichPackageToInstall) {
    QString why;
    auto phoc = kvtest::WaylandCompositor::Start(kvtest::WaylandCompositor::Kind::Phoc, &why);
    if (!phoc)
        GTEST_SKIP() << "phoc unavailable: " << why.toStdString();
    QTemporaryDir tools, tmp, work, config;
    QProcessEnvironment env = phoc->environment();
    env.insert("PATH", tools.path());
    env.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("LC_ALL", "C");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(KVZELMO_BINARY), QStringList());
    ASSERT_TRUE(program.waitForStarted(5000));
    const QString wanted = ToolMissingText(DisplayFamily::Wlroots);
    QString log;
    QElapsedTimer clock;
    for (clock.start(); !log.contains(wanted) && clock.elapsed() < 15000 && program.state() == QProcess::Running;) {
        program.waitForReadyRead(100);
        log += QString::fromUtf8(program.readAllStandardError());
    }
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    log += QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(log.contains("monitors turned through wlroots")) << log.toStdString();
    EXPECT_TRUE(log.contains(wanted)) << log.toStdString();
}

}  // namespace
