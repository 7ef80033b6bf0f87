// The built program as a user starts it: a private TMPDIR (the single-instance
// marker's key file) and a private working directory (its settings file).
#include <gtest/gtest.h>

#include <QElapsedTimer>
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
    if (pid > 0)
        args << "--pid" << QString::number(pid);
    args << "--name" << "^Falkrin";
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    if (!xdotool.waitForFinished(5000))
        return {};
    QStringList ids = QString::fromLatin1(xdotool.readAllStandardOutput()).split('\n');
    ids.removeAll(QString());
    return ids;
}

class ProgramTest : public testing::Test {
protected:
    QProcessEnvironment ProgramEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    std::unique_ptr<QProcess> Start()
    {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(ProgramEnvironment());
        program->setWorkingDirectory(work.path());
        program->start(QStringLiteral(KVZELMO_BINARY), QStringList());
        EXPECT_TRUE(program->waitForStarted(5000));
        return program;
    }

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

    static void ExpectCleanEnd(QProcess& program, int signal)
    {
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(5000)) << "still running after signal " << signal;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    QTemporaryDir tmp;
    QTemporaryDir work;
};

class EndSignal : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(EndSignal, EndsTheEventLoopWithCodeZero)
{
    auto program = Start();
    ASSERT_TRUE(WaitForWindow(*program)) << program->readAllStandardError().toStdString();
    ExpectCleanEnd(*program, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, testing::Values(SIGTERM, SIGINT));

TEST_F(ProgramTest, SecondStartExitsAtOnceAndShowsNothing)
{
    auto first = Start();
    ASSERT_TRUE(WaitForWindow(*first));

    auto second = Start();
    ASSERT_TRUE(second->waitForFinished(5000)) << "second instance kept running";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(ProgramWindows().size(), 1) << "only the first instance's window may be on screen";

    ExpectCleanEnd(*first, SIGTERM);
}

TEST_F(ProgramTest, MarkerLeftByAKilledInstanceDoesNotBlockTheNext)
{
    auto killed = Start();
    ASSERT_TRUE(WaitForWindow(*killed));
    killed->kill();  // SIGKILL: no chance to release the marker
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

}  // namespace
