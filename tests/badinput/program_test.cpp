// The built program started as a user would (private TMPDIR for the
// single-instance marker, private working directory for the settings file)
// into bad surroundings: a settings file full of junk, a working directory
// nobody may write to, an X server that goes away under it.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

#include "badinput_util.h"
#include "garbage_settings.h"
#include "read_only_dir.h"
#include "util/cutil.h"
#include "xserver.h"

namespace {

using kvtest::WaitUntil;

QStringList DirEntries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Whether a window of the process is on screen on the given display.
bool HasWindow(qint64 pid, const QString& display) {
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    xdotool.setProcessEnvironment(env);
    xdotool.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Falkrin"});
    return xdotool.waitForFinished(5000) && !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

class ProgramTest : public testing::Test {
protected:
    std::unique_ptr<QProcess> Start(const QString& workDir, const QString& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        env.insert("DISPLAY", display);
        env.remove("QT_QPA_PLATFORM");
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->setWorkingDirectory(workDir);
        program->start(KVZELMO_BINARY, QStringList());
        EXPECT_TRUE(program->waitForStarted(5000));
        return program;
    }

    // Until a window shows, or the program ends first.
    static bool WaitForWindow(QProcess& program, const QString& display) {
        return WaitUntil(
            [&] { return program.state() != QProcess::Running || HasWindow(program.processId(), display); },
            15000) &&
               program.state() == QProcess::Running;
    }

    static QString Output(QProcess& program) {
        return QString::fromLocal8Bit(program.readAllStandardError());
    }

    QTemporaryDir tmp;
};

struct BadStartCase {
    const char* name;
    bool readOnly;  // working directory nobody may write to
};

class BadStart : public ProgramTest, public testing::WithParamInterface<BadStartCase> {};

TEST_P(BadStart, RunsEndsCleanlyAndLeavesTheFileAsItWas) {
    // Big enough that reading it is real work: the program reads it at start.
    const QByteArray settings = kvtest::GarbageSettingsFile(512 * 1024);
    QTemporaryDir writable;
    std::unique_ptr<kvtest::ReadOnlyDir> readOnly;
    QString workDir = writable.path();
    if (GetParam().readOnly) {
        readOnly = std::make_unique<kvtest::ReadOnlyDir>(kConfigFileName, settings);
        if (!readOnly->isValid())
            GTEST_SKIP() << readOnly->whyNot().toStdString();
        workDir = readOnly->path();
    } else {
        ASSERT_TRUE(kvtest::WriteFileBytes(writable.filePath(kConfigFileName), settings));
    }
    const QString display = qEnvironmentVariable("DISPLAY");

    auto program = Start(workDir, display);
    ASSERT_TRUE(WaitForWindow(*program, display)) << "exit code " << program->exitCode() << ": "
                                                  << Output(*program).toStdString();
    // Past the first port scan (2 s) and display check (3 s).
    QTest::qWait(3500);
    ASSERT_EQ(program->state(), QProcess::Running) << Output(*program).toStdString();

    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(5000)) << "still running after SIGTERM";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << Output(*program).toStdString();
    EXPECT_EQ(kvtest::ReadFileBytes(QDir(workDir).filePath(kConfigFileName)), settings);
    EXPECT_EQ(DirEntries(workDir), QStringList{kConfigFileName});
}

INSTANTIATE_TEST_SUITE_P(Cases, BadStart,
                         testing::Values(BadStartCase{"GarbageSettingsFile", false},
                                         BadStartCase{"GarbageSettingsFileInReadOnlyDirectory", true}),
                         [](const testing::TestParamInfo<BadStartCase>& info) { return info.param.name; });

TEST_F(ProgramTest, XServerGoingAwayEndsTheProgramWithoutCrashOrHang) {
    QString why;
    std::unique_ptr<kvtest::XServer> server = kvtest::XServer::StartXvfb(&why);
    ASSERT_TRUE(server) << why.toStdString();
    QTemporaryDir work;
    ASSERT_TRUE(kvtest::WriteFileBytes(work.filePath(kConfigFileName), "[General]\nautoHiddenAfterAutoRun=false\n"));

    auto program = Start(work.path(), server->display());
    ASSERT_TRUE(WaitForWindow(*program, server->display())) << Output(*program).toStdString();
    server.reset();  // SIGTERM, reaped

    ASSERT_TRUE(program->waitForFinished(10000)) << "still running 10 s after its X server went away";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "crashed: " << Output(*program).toStdString();
    EXPECT_NE(program->exitCode(), 0);
}

}  // namespace
