// The built program started as a user would (private TMPDIR for the
// single-instance marker, private working directory for the settings file)
// into bad surroundings: a settings file full of junk, a working directory
// nobody may write to, an X server that goes away under it.
#include <QDir>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "badinput_util.h"
#include "garbage_settings.h"
#include "read_only_dir.h"
#include "temp_work_dir.h"
#include "ui/cutil.h"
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

// The SysV key of the program's marker with the given TMPDIR; -1 while
// its key file does not exist.
key_t MarkerKey(const QString& tmpDir) {
    kvtest::ScopedEnv tmpdir("TMPDIR", tmpDir.toLocal8Bit());
    return ftok(QFile::encodeName(QSharedMemory(QStringLiteral("kvzelmoInstance")).nativeKey()).constData(), 'Q');
}

// Removes the segment under `key` if no process is attached to it.
void RemoveIfStale(key_t key) {
    const int id = shmget(key, 0, 0);
    shmid_ds info{};
    if (id >= 0 && shmctl(id, IPC_STAT, &info) == 0 && info.shm_nattch == 0)
        shmctl(id, IPC_RMID, nullptr);
}

class ProgramTest : public testing::Test {
protected:
    // The settings file is the one in the working directory (--config).
    std::unique_ptr<QProcess> Start(const QString& workDir, const QString& display, QString tmpDir = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmpDir.isEmpty() ? tmp.path() : tmpDir);
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("DISPLAY", display);
        env.remove("QT_QPA_PLATFORM");
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->setWorkingDirectory(workDir);
        program->start(KVZELMO_BINARY, {"--config", QDir(workDir).filePath(kConfigFileName)});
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

    // Only to a running program: kill(0, …) would hit this whole process group.
    static bool Signal(QProcess& program, int signal) {
        return program.state() == QProcess::Running && program.processId() > 0 &&
               ::kill(static_cast<pid_t>(program.processId()), signal) == 0;
    }

    static void End(QProcess& program) {
        if (!Signal(program, SIGTERM))
            return;
        if (!program.waitForFinished(5000))
            program.kill();
        program.waitForFinished(5000);
    }

    QTemporaryDir tmp;
    QTemporaryDir config;  // never the user's own settings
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

    ASSERT_TRUE(Signal(*program, SIGTERM));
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
    RemoveIfStale(MarkerKey(tmp.path()));  // it had no chance to release its marker
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "crashed: " << Output(*program).toStdString();
    EXPECT_NE(program->exitCode(), 0);
}

TEST_F(ProgramTest, MarkerOfAKilledInstanceUnderARecycledKeyDoesNotBlockTheStart) {
    // A killed instance leaves its marker segment behind, and its key files
    // go with its temporary directory. The next instance's key files, in a
    // fresh directory, may get the same inodes and so the same keys (ext4
    // hands freed inodes out again at once), with no key file there yet to
    // find the dead owner's segment by.
    QTemporaryDir work;
    ASSERT_TRUE(kvtest::WriteFileBytes(work.filePath(kConfigFileName), "[General]\nautoHiddenAfterAutoRun=false\n"));
    const QString display = qEnvironmentVariable("DISPLAY");
    {
        auto killed = Start(work.path(), display);
        ASSERT_TRUE(WaitForWindow(*killed, display));
        killed->kill();  // SIGKILL: no chance to release the marker
        ASSERT_TRUE(killed->waitForFinished(5000));
    }
    const key_t firstKey = MarkerKey(tmp.path());
    ASSERT_TRUE(tmp.remove());

    QTemporaryDir freshTmp;
    auto program = Start(work.path(), display, freshTmp.path());
    const bool started = WaitForWindow(*program, display);
    const bool recycled = MarkerKey(freshTmp.path()) == firstKey;
    End(*program);
    RemoveIfStale(firstKey);
    EXPECT_TRUE(started) << "refused by a dead instance's marker (key recycled: " << recycled << "), exit code "
                         << program->exitCode();
}

}  // namespace
