// The built program as a user starts it: a private TMPDIR (the single-instance
// marker's key file), a private XDG_CONFIG_HOME (its settings file) and a
// private working directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>

namespace {

// Top-level windows of the program that are on screen; pid 0: of any process.
QStringList ProgramWindows(qint64 pid = 0)
{
    // Conditions before the pattern; --all makes them all required.
    QStringList args{"search", "--all", "--onlyvisible"};
    // A pid of zero or less leaves out --pid, so the search covers visible windows of every
    // process on the display.
    if (pid > 0)
        args << "--pid" << QString::number(pid);
    // The title pattern is anchored at the start only, so longer titles with the same prefix also
    // match.
    args << "--name" << "^Falkrin";
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    // If xdotool does not finish within five seconds the result is an empty list, which callers
    // treat the same as no window.
    if (!xdotool.waitForFinished(5000))
        return {};
    // xdotool prints one id per line, and the final newline leaves an empty item; removing it
    // makes the list size equal the window count.
    QStringList ids = QString::fromLatin1(xdotool.readAllStandardOutput()).split('\n');
    ids.removeAll(QString());
    return ids;
}

class ProgramTest : public testing::Test {
protected:
    QProcessEnvironment ProgramEnvironment() const
    {
        // Starting from the test's own environment keeps DISPLAY and the rest. Only the temp and
        // config locations are swapped for per-test directories, so instances and settings from
        // other tests or a running copy don't interfere.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // Without this variable the program picks its platform plugin as it would for a user,
        // instead of inheriting the test process's choice.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    // A failed start is only recorded with EXPECT, since ASSERT cannot return a value, and the
    // process is still handed back. WaitForWindow then returns false because the process is not
    // Running.
    std::unique_ptr<QProcess> Start(const QStringList& args = {})
    {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(ProgramEnvironment());
        program->setWorkingDirectory(work.path());
        program->start(QStringLiteral(KVZELMO_BINARY), args);
        EXPECT_TRUE(program->waitForStarted(5000));
        return program;
    }

    // The loop polls every 50 ms and returns false as soon as the process has left, so a crash
    // fails at once instead of after the timeout. Only a visible window owned by this process's
    // pid counts.
    static bool WaitForWindow(const QProcess& program, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (program.state() != QProcess::Running)
                return false;
            if (!ProgramWindows(program.processId()).isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // kill(2) is used because QProcess::terminate can only send SIGTERM, and the EndSignal cases
    // also need SIGINT. A failed ASSERT here returns only from this helper, not from the test. On
    // a non-zero code the program's stderr is shown.
    static void ExpectCleanEnd(QProcess& program, int signal)
    {
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(5000)) << "still running after signal " << signal;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    // Each directory is created when the fixture is built and removed with it, so every test
    // starts from empty TMPDIR, config and working directories.
    QTemporaryDir tmp;
    QTemporaryDir config;
    QTemporaryDir work;
};

class EndSignal : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(EndSignal, EndsTheEventLoopWithCodeZero)
{
    auto program = Start();
    ASSERT_TRUE(WaitForWindow(*program)) << program->readAllStandardError().toStdString();
    ExpectCleanEnd(*program, GetParam());
}

// Each listed signal runs as its own case; both must end the event loop with exit code 0.
INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, testing::Values(SIGTERM, SIGINT));

TEST_F(ProgramTest, SecondStartExitsAtOnceAndShowsNothing)
{
    auto first = Start();
    ASSERT_TRUE(WaitForWindow(*first));

    auto second = Start();
    // A refused second start is expected to leave on its own with code 0, not as an error.
    ASSERT_TRUE(second->waitForFinished(5000)) << "second instance kept running";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // Without a pid the count covers all processes, so exactly one matching window means the
    // second start showed nothing.
    EXPECT_EQ(ProgramWindows().size(), 1) << "only the first instance's window may be on screen";

    ExpectCleanEnd(*first, SIGTERM);
}

TEST_F(ProgramTest, MarkerLeftByAKilledInstanceDoesNotBlockTheNext)
{
    auto killed = Start();
    ASSERT_TRUE(WaitForWindow(*killed));
    killed->kill();  // SIGKILL: no chance to release the marker
    // Waiting for the end makes sure the marker's owner is really dead before the next start.
    ASSERT_TRUE(killed->waitForFinished(5000));

    auto next = Start();
    ASSERT_TRUE(WaitForWindow(*next)) << "refused by a stale marker, exit code " << next->exitCode();
    ExpectCleanEnd(*next, SIGTERM);
}

struct NoDisplayCase {
    const char* name;
    const char* display;  // null: DISPLAY unset
};

class NoDisplay : public ProgramTest, public testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplay, SaysWhyAndFailsWithoutCrashing)
{
    QProcess program;
    QProcessEnvironment env = ProgramEnvironment();
    // DISPLAY is always removed first; it is set again only for a non-null case, which here names
    // a display number nobody serves.
    env.remove(QStringLiteral("DISPLAY"));
    if (GetParam().display)
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(GetParam().display));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(KVZELMO_BINARY), QStringList());
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "crashed instead of leaving";
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().startsWith("kvzelmo: "));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay,
                         testing::Values(NoDisplayCase{"unset", nullptr}, NoDisplayCase{"unreachable", ":4242"}),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) { return info.param.name; });

// Help, version and mistakes on the command line need no display: the
// answer comes before anything is shown.
struct LineCase {
    const char* name;
    QStringList args;
    int exitCode;
    const char* out;  // in standard output
    const char* err;  // in standard error
};

class CommandLineProcess : public ProgramTest, public testing::WithParamInterface<LineCase> {};

TEST_P(CommandLineProcess, AnswersBeforeAnyWindow)
{
    const LineCase& c = GetParam();
    QProcess program;
    QProcessEnvironment env = ProgramEnvironment();
    // With no DISPLAY at all, a correct answer proves the options are handled before any display
    // connection.
    env.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(KVZELMO_BINARY), c.args);
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << out.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
    // For refused lines, standard output must stay empty: the message goes to standard error only.
    if (c.exitCode != 0) {
        EXPECT_TRUE(out.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineProcess,
    testing::Values(LineCase{"Help", {"--help"}, 0, "--port PATH", ""},
                    LineCase{"Version", {"--version"}, 0, "kvZelmo 1.0.0.0", ""},
                    LineCase{"UnknownOption", {"--bogus"}, 2, "", "Unknown option 'bogus'"},
                    LineCase{"PortWithoutPath", {"--port"}, 2, "", "Missing value after '--port'"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST_F(ProgramTest, UnknownOptionShowsNoWindowEvenWithADisplay)
{
    auto program = Start({"--prot", "/dev/ttyACM0"});
    ASSERT_TRUE(program->waitForFinished(5000));
    EXPECT_EQ(program->exitCode(), 2);
    // The check runs after the program has left, across all processes, so even a briefly shown
    // window from a stale run would fail it.
    EXPECT_TRUE(ProgramWindows().isEmpty());
}

// Earlier versions kept the file in the working directory: the first start
// copies it to the standard place and leaves the old one alone; later starts
// from elsewhere find it there and leave nothing in their working directory.
TEST_F(ProgramTest, SettingsFileMovesToTheStandardPlaceOnce)
{
    const QByteArray pairings = "[General]\nautoHiddenAfterAutoRun=false\nsensorMap_12345670=DUMMY0\n";
    {
        QFile old(work.filePath("kvZelmoConfig.ini"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(pairings);
    }
    auto first = Start();
    ASSERT_TRUE(WaitForWindow(*first));
    ExpectCleanEnd(*first, SIGTERM);
    // The copy is expected under XDG_CONFIG_HOME/kvZelmo and must match the original byte for
    // byte.
    QFile copied(config.filePath("kvZelmo/kvZelmoConfig.ini"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << "not copied to XDG_CONFIG_HOME/kvZelmo";
    EXPECT_EQ(copied.readAll(), pairings);
    QFile old(work.filePath("kvZelmoConfig.ini"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), pairings);

    // Start cannot be used here because it always uses the fixture's working directory; the config
    // home stays the same so the copied file is found.
    QTemporaryDir elsewhere;
    auto second = std::make_unique<QProcess>();
    second->setProcessEnvironment(ProgramEnvironment());
    second->setWorkingDirectory(elsewhere.path());
    second->start(QStringLiteral(KVZELMO_BINARY), QStringList());
    ASSERT_TRUE(second->waitForStarted(5000));
    ASSERT_TRUE(WaitForWindow(*second));
    ExpectCleanEnd(*second, SIGTERM);
    // Hidden entries are counted too, so no settings file of any name may appear in the new
    // working directory.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The program as a user meets it in the tray (trayer): whatever is chosen
// there with the window hidden, only Yes on the exit question ends it.
class TrayedProgram : public ProgramTest {
protected:
    void SetUp() override
    {
        // The strip is 200 by 30 pixels at the top-left corner, which is what the click at (12,
        // 15) relies on.
        trayer.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "left", "--widthtype", "pixel",
                                                 "--width", "200", "--heighttype", "pixel", "--height", "30"});
        ASSERT_TRUE(trayer.waitForStarted(5000));
        QThread::msleep(500);  // docked and mapped
    }
    void TearDown() override
    {
        // terminate is tried first, then kill after three seconds, and a final wait reaps the
        // process either way.
        trayer.terminate();
        if (!trayer.waitForFinished(3000))
            trayer.kill();
        trayer.waitForFinished(3000);
    }

    static QString Xdotool(const QStringList& args)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        // Failures and timeouts are not reported: callers get whatever was printed, trimmed, which
        // may be empty.
        xdotool.waitForFinished(10000);
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
    }
    static void ClickAt(int x, int y, int button)
    {
        Xdotool({"mousemove", QString::number(x), QString::number(y), "click", QString::number(button)});
    }
    // Waits for a visible window with this title, gives it the keyboard and presses Escape.
    static bool EscapeFrom(const QString& title)
    {
        // --sync makes xdotool wait until a matching window exists. The ^ and $ anchors require
        // the exact title, and only the first id is used.
        const QString id = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
        if (id.isEmpty())
            return false;
        Xdotool({"windowfocus", "--sync", id});
        Xdotool({"key", "Escape"});
        return true;
    }
    static bool StillRunning(QProcess& program)
    {
        // A process that has not ended within 1.5 seconds counts as still running, which gives a
        // click time to end it if it would.
        return !program.waitForFinished(1500) && program.state() == QProcess::Running;
    }

    QProcess trayer;
};

TEST_F(TrayedProgram, SettingsAndAnExitAnsweredNoWithTheWindowHiddenKeepItRunning)
{
    auto program = Start();
    ASSERT_TRUE(WaitForWindow(*program)) << program->readAllStandardError().toStdString();
    const QString window = ProgramWindows(program->processId()).value(0);
    // The --shell output has lines such as X=.. and Y=..; each value is cut from after its key up
    // to the newline.
    QString geometry = Xdotool({"getwindowgeometry", "--shell", window});
    const int x = geometry.section("X=", 1).section('\n', 0, 0).toInt();
    const int y = geometry.section("Y=", 1).section('\n', 0, 0).toInt();

    // The offset is relative to the window's top-left corner, so it depends on the window layout.
    ClickAt(x + 421, y + 22, 1);  // the dash button: into the tray
    ASSERT_TRUE(StillRunning(*program));
    ASSERT_TRUE(ProgramWindows(program->processId()).isEmpty()) << "the window did not hide";

    // The tray icon is the first in trayer's strip at the top left.
    ClickAt(12, 15, 3);
    // The right-click opens the tray menu; the pause lets it appear before its item is clicked at
    // a fixed offset.
    QThread::msleep(700);
    ClickAt(50, 79, 1);  // 设置, under 显示窗口 and 锁定旋转
    ASSERT_TRUE(EscapeFrom(QStringLiteral("系统设置")));
    EXPECT_TRUE(StillRunning(*program)) << "closing the settings dialog ended the program";

    ClickAt(12, 15, 3);
    QThread::msleep(700);
    ClickAt(50, 131, 1);  // 退出
    // Escape on the confirmation dialog counts as No, so the program must keep running.
    ASSERT_TRUE(EscapeFrom(QStringLiteral("确认")));
    EXPECT_TRUE(StillRunning(*program)) << "answering the exit question with No ended the program";

    ExpectCleanEnd(*program, SIGTERM);
}

}  // namespace
