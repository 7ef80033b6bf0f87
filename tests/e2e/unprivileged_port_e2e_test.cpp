// The built program run as an unprivileged user with --port: the sensor's
// device is not open to it at first (as right after plugging in, before the
// udev rule's access applies), and is 4 s later. The program keeps trying
// and turns the monitor without a replug.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "e2e_util.h"
#include "wait_until.h"

namespace {

using kvtest::RecordingXrandr;
using kvtest::WaitUntil;

constexpr uid_t kNobody = 65534;

// A directory anyone may use (the program runs as another user than the test).
bool OpenToAll(const QString& path) {
    return ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
}

TEST(UnprivilegedProgram, OpensTheWatchedPortOnceItMayAndTurnsTheMonitor) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is missing";

    RecordingXrandr xrandr;
    SensorIdentity identity;
    identity.deviceId = 0x07060504030201;
    SimulatedSensor sensor(identity);
    const QByteArray slave = QByteArray::fromStdString(sensor.SlavePath());
    ASSERT_EQ(::chmod(slave.constData(), 0600), 0);  // root's alone for now

    QTemporaryDir tmp, config, work, links;
    for (const QString& dir : {xrandr.Dir(), tmp.path(), config.path(), work.path(), links.path()})
        ASSERT_TRUE(OpenToAll(dir));
    ASSERT_TRUE(OpenToAll(QDir(xrandr.Dir()).filePath("xrandr")));
    const QString port = links.filePath("zelmo");
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(slave), port));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", xrandr.Dir() + ":" + env.value("PATH"));
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_RUNTIME_DIR", tmp.path());
    env.insert("HOME", work.path());
    env.remove("QT_QPA_PLATFORM");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start("setpriv", {"--reuid", QString::number(kNobody), "--regid", QString::number(kNobody),
                              "--clear-groups", "--", KVZELMO_BINARY, "--port", port});
    ASSERT_TRUE(program.waitForStarted(5000));

    // Several scans (every 2 s) find the device closed to the program.
    QTest::qWait(4000);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    EXPECT_EQ(sensor.RequestsSeen(), 0) << "the program could open a device it had no access to";

    ASSERT_EQ(::chmod(slave.constData(), 0666), 0);
    EXPECT_TRUE(sensor.WaitForReplies(1, std::chrono::seconds(10))) << "the device was not tried again";
    QTest::qWait(500);  // the registration reaches the panel
    for (int i = 0; i < 2; ++i) {
        int16_t x = 0, y = 0, z = 0;
        ASSERT_TRUE(DirectionToTriple(2, &x, &y, &z));
        ASSERT_TRUE(sensor.SendOrientation(x, y, z));
        QTest::qWait(400);
    }
    EXPECT_TRUE(WaitUntil([&] { return !xrandr.Runs().isEmpty(); }, 5000)) << "no monitor was turned";
    EXPECT_TRUE(xrandr.Runs().value(0).endsWith("[--rotate][left]")) << xrandr.Runs().value(0).toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}  // namespace
