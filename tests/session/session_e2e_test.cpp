// Two users, one sensor: the built program follows its login session through
// logind (python3-dbusmock's template on a private bus). While its session
// is switched away it holds no sensor port; switched back, it takes the port
// again and the sensor turns the monitor. While it holds the port another
// user's program cannot open it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "logind_mock.h"
#include "tests/e2e/e2e_util.h"
#include "tests/support/open_as_nobody.h"
#include "wait_until.h"

namespace {

using kvtest::LogindMock;
using kvtest::OpenAsNobody;
using kvtest::RecordingXrandr;
using kvtest::WaitUntil;

// Whether process `pid` has `device` open.
bool Holds(qint64 pid, const QString& device) {
    const QString target = QFileInfo(device).canonicalFilePath();
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

// The program's log lines ("kvzelmo: …") in `text`, except those of the
// "no sensor found" notice, which comes and goes with the sensor's icon.
QStringList OtherLogLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("kvzelmo: ") && !line.contains(QString::fromUtf8("尚未发现Zelmo传感器")))
            lines << line;
    return lines;
}

TEST(SessionSwitch, InactiveSessionLetsGoOfThePortAndTakesItBackWhenActive) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to open the port as another user (root's own opens ignore TIOCEXCL)";
    QString why;
    const std::unique_ptr<LogindMock> logind = LogindMock::Start(&why);
    if (!logind)
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(logind->AddSession("c1", true));

    RecordingXrandr xrandr;
    SensorIdentity identity;
    identity.deviceId = 0x07060504030201;
    SimulatedSensor sensor(identity);
    const QString port = QString::fromStdString(sensor.SlavePath());
    ASSERT_EQ(::chmod(sensor.SlavePath().c_str(), 0666), 0);  // open to another user but for the lock

    QTemporaryDir tmp, config, work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", xrandr.Dir() + ":" + env.value("PATH"));
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_RUNTIME_DIR", tmp.path());
    env.insert("LANG", "C");
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", logind->address());
    env.insert("XDG_SESSION_ID", "c1");
    env.remove("QT_QPA_PLATFORM");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start(KVZELMO_BINARY, {"--port", port});
    ASSERT_TRUE(program.waitForStarted(5000));
    const qint64 pid = program.processId();

    ASSERT_TRUE(sensor.WaitForReplies(1, std::chrono::seconds(10))) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(Holds(pid, port));
    EXPECT_EQ(OpenAsNobody(port.toStdString()), EBUSY) << "another user's program could open the held port";
    const QString startLog = QString::fromUtf8(program.readAllStandardError());

    ASSERT_TRUE(logind->SetActive("c1", false));
    EXPECT_TRUE(WaitUntil([&] { return !Holds(pid, port); })) << "the port is still held";
    EXPECT_EQ(OpenAsNobody(port.toStdString()), 0) << "the other user's program cannot have the port";
    const int requestsWhileAway = sensor.RequestsSeen();

    ASSERT_TRUE(logind->SetActive("c1", true));
    EXPECT_TRUE(WaitUntil([&] { return Holds(pid, port); })) << "the port was not taken back";
    ASSERT_TRUE(sensor.WaitForReplies(2, std::chrono::seconds(10))) << "the sensor was not asked again";
    EXPECT_GT(sensor.RequestsSeen(), requestsWhileAway);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(sensor.SendDirection(2));
        QTest::qWait(400);  // the receive thread takes one packet per read, 300 ms apart
    }
    EXPECT_TRUE(WaitUntil([&] { return !xrandr.Runs().isEmpty(); })) << "the sensor turned no monitor";
    EXPECT_TRUE(xrandr.Runs().value(0).endsWith("[--rotate][left]")) << xrandr.Runs().value(0).toStdString();

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(5000));
    const QString log = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << (startLog + log).toStdString();
    // Letting go of the port for the other session and taking it back are no faults.
    EXPECT_EQ(OtherLogLines(log), QStringList()) << log.toStdString();
}

}  // namespace
