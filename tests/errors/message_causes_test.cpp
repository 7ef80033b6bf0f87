// Each cause made real, with the real window, sessions and tools: its
// message appears in the panel once and in the log once, stays without
// repeating while the cause stays, and goes (logged once more) when the
// cause is removed.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e_util.h"
#include "message_test_util.h"
#include "ui/port_failure_message.h"
#include "wait_until.h"

namespace {

using kvtest::E2eWindow;
using kvtest::ExpectLoggedOnceEach;
using kvtest::MessageText;
using kvtest::RecordingXrandr;
using kvtest::SensorPort;
using kvtest::ShownOnce;
using kvtest::StderrLog;
using kvtest::WaitUntil;

constexpr uint64_t kIdA = 0x07060504030201;  // "12345670"

bool WriteScript(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Points a /dev/ttyUSB… link somewhere else, as if another device sat there.
bool Relink(const QString& link, const QString& target) {
    QFile::remove(link);
    return QFile::link(target, link);
}

// A pseudo-terminal whose slave was never unlocked: every open of it fails
// with EIO, root's included.
class LockedPty {
public:
    LockedPty() : master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (master >= 0 && grantpt(master) == 0)
            slavePath = QString::fromLocal8Bit(ptsname(master));
    }
    ~LockedPty() {
        if (master >= 0)
            close(master);
    }
    const int master;
    QString slavePath;
};

class MessageCauseTest : public testing::Test {
protected:
    void SetUp() override { gDisableAllSensor = false; }
    static bool CanMakeSensorPorts() { return access("/dev", W_OK) == 0; }
};

#define REQUIRE_SENSOR_PORTS()                                                                             \
    if (!CanMakeSensorPorts())                                                                             \
    GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)"

TEST_F(MessageCauseTest, UnopenablePortIsNamedUntilItOpens) {
    REQUIRE_SENSOR_PORTS();
    StderrLog log;
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    SensorPort port(kIdA);
    LockedPty locked;
    ASSERT_FALSE(locked.slavePath.isEmpty());
    ASSERT_TRUE(Relink(port.path, locked.slavePath));

    w.listed.push_back(&port);
    for (int scan = 0; scan < 3; ++scan)  // refused on every scan, shown and logged once
        w.window->comPortCheck();
    const QString text = MessageText(*w.window, kPortOpenFailedCode);
    EXPECT_TRUE(text.contains(port.path)) << text.toStdString();
    EXPECT_TRUE(text.contains(SystemReason(EIO))) << text.toStdString();
    EXPECT_TRUE(ShownOnce(*w.window, text));

    ASSERT_TRUE(Relink(port.path, QString::fromStdString(port.sensor.SlavePath())));
    w.window->comPortCheck();
    EXPECT_TRUE(MessageText(*w.window, kPortOpenFailedCode).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return w.Icon(port) != nullptr; })) << "the port opened but no sensor registered";
    ExpectLoggedOnceEach(log.Take(), text);
}

TEST_F(MessageCauseTest, SilentSensorIsNamedUntilItIsUnplugged) {
    REQUIRE_SENSOR_PORTS();
    StderrLog log;
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    SensorPort port(kIdA);
    port.sensor.SetAnswering(false);
    w.listed.push_back(&port);

    // The session gives up 20 s after opening; scan as the timer would meanwhile.
    QString text;
    for (int second = 0; second < 26 && text.isEmpty(); ++second) {
        w.window->comPortCheck();
        QTest::qWait(1000);
        text = MessageText(*w.window, kNoSensorAnswersCode);
    }
    ASSERT_FALSE(text.isEmpty()) << "no message 26 s after the port opened";
    EXPECT_EQ(text, ErrorMessageText(kNoSensorAnswersCode).arg(port.path));
    EXPECT_TRUE(ShownOnce(*w.window, text));
    w.window->comPortCheck();

    w.Unlist(port);
    w.window->comPortCheck();
    EXPECT_TRUE(MessageText(*w.window, kNoSensorAnswersCode).isEmpty());
    ExpectLoggedOnceEach(log.Take(), text);
}

TEST_F(MessageCauseTest, MissingXrandrIsShownFromTheStartUntilItIsInstalled) {
    REQUIRE_SENSOR_PORTS();
    StderrLog log;
    QTemporaryDir bin;
    kvtest::ScopedEnv path("PATH", bin.path().toUtf8());
    E2eWindow w(bin.path());
    const QString text = ToolMissingText(DisplayFamily::X11);
    EXPECT_EQ(MessageText(*w.window, kXrandrMissingCode), text);
    EXPECT_TRUE(ShownOnce(*w.window, text));

    // A turn meets the same missing tool: nothing new to show or log.
    SensorPort port(kIdA);
    CMySensorBmp* icon = w.Plug(port);
    ASSERT_NE(icon, nullptr);
    port.Turn(2);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(w.window->sensorListMutex);  // the receive thread writes it
        return icon->lastDirection == 2;
    }));
    QTest::qWait(300);
    w.window->refreshDisplayItems();
    EXPECT_TRUE(ShownOnce(*w.window, text));

    // Installing it changes a directory on PATH: the panel looks again.
    ASSERT_TRUE(WriteScript(bin.filePath("xrandr"), "#!/bin/sh\nexit 0\n"));
    EXPECT_TRUE(WaitUntil([&] {
        w.window->refreshDisplayItems();
        return MessageText(*w.window, kXrandrMissingCode).isEmpty();
    }));
    ExpectLoggedOnceEach(log.Take(), text);
}

TEST_F(MessageCauseTest, FailingXrandrShowsItsExitStatusAndFirstErrorLineUntilItWorks) {
    REQUIRE_SENSOR_PORTS();
    StderrLog log;
    QTemporaryDir bin;
    const QString works = bin.filePath("works");
    ASSERT_TRUE(WriteScript(bin.filePath("xrandr"),
                            ("#!/bin/sh\n[ -e '" + works + "' ] && exit 0\n"
                             "echo 'X Error of failed request:  BadMatch (invalid parameter attributes)' >&2\n"
                             "echo '  Major opcode of failed request:  140 (RANDR)' >&2\n"
                             "exit 1\n")
                                .toUtf8()));
    E2eWindow w(bin.path());
    SensorPort port(kIdA);
    CMySensorBmp* icon = w.Plug(port);
    ASSERT_NE(icon, nullptr);

    port.Turn(2);
    ASSERT_TRUE(WaitUntil([&] { return !MessageText(*w.window, kXrandrFailedCode).isEmpty(); }));
    const QString text = MessageText(*w.window, kXrandrFailedCode);
    EXPECT_EQ(text, ToolFailedText(DisplayFamily::X11, 1, "X Error of failed request: BadMatch (invalid parameter attributes)"));
    EXPECT_TRUE(ShownOnce(*w.window, text));
    port.Turn(4);  // fails the same way: shown and logged once all the same
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(w.window->sensorListMutex);  // the receive thread writes it
        return icon->lastDirection == 4;
    }));
    QTest::qWait(500);
    EXPECT_TRUE(ShownOnce(*w.window, text));

    ASSERT_TRUE(QFile(works).open(QIODevice::WriteOnly));
    port.Turn(2);
    EXPECT_TRUE(WaitUntil([&] { return MessageText(*w.window, kXrandrFailedCode).isEmpty(); }));
    ExpectLoggedOnceEach(log.Take(), text);
}

TEST_F(MessageCauseTest, UnwritableSettingsFileIsShownAndTheLostPairingIsWrittenOnceItCan) {
    REQUIRE_SENSOR_PORTS();
    StderrLog log;
    RecordingXrandr xrandr;
    // A directory where the file should be: no write can replace it.
    E2eWindow w(xrandr.Dir(), [] { ASSERT_TRUE(QDir().mkdir(kConfigFileName)); });
    SensorPort port(kIdA);
    CMySensorBmp* icon = w.Plug(port);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->GetLinkedDisplay(), nullptr);  // its default pairing was to be stored
    const QString text = ErrorMessageText(kConfigWriteErrorCode);
    EXPECT_EQ(MessageText(*w.window, kConfigWriteErrorCode), text);
    EXPECT_TRUE(ShownOnce(*w.window, text));
    w.window->refreshDisplayItems();  // retried, still refused: no new line
    EXPECT_TRUE(ShownOnce(*w.window, text));

    ASSERT_TRUE(QDir().rmdir(kConfigFileName));
    w.window->refreshDisplayItems();  // the display check retries the write
    EXPECT_TRUE(MessageText(*w.window, kConfigWriteErrorCode).isEmpty());
    EXPECT_EQ(QSettings(SettingsFilePath(), QSettings::IniFormat).value("sensorMap_" + port.IdString()).toString(),
              icon->GetLinkedDisplay()->GetDisplayUIDString());
    ExpectLoggedOnceEach(log.Take(), text);
}

TEST_F(MessageCauseTest, WaylandSessionIsShownFromTheStart) {
    StderrLog log;
    RecordingXrandr xrandr;
    auto session = std::make_unique<kvtest::ScopedEnv>("XDG_SESSION_TYPE", QByteArray("wayland"));
    E2eWindow w(xrandr.Dir());
    const QString text = ErrorMessageText(kWaylandSessionCode);
    EXPECT_EQ(MessageText(*w.window, kWaylandSessionCode), text);
    EXPECT_TRUE(ShownOnce(*w.window, text));
    w.window->refreshDisplayItems();

    session.reset();
    w.window->refreshDisplayItems();
    EXPECT_TRUE(MessageText(*w.window, kWaylandSessionCode).isEmpty());
    ExpectLoggedOnceEach(log.Take(), text);
}

TEST_F(MessageCauseTest, BrlttyIsNamedWhileNoCh340AdapterShowsUp) {
    StderrLog log;
    RecordingXrandr xrandr;
    QTemporaryDir bin;
    ASSERT_TRUE(WriteScript(bin.filePath("brltty"), "#!/bin/sh\nexit 0\n"));
    kvtest::ScopedEnv path("PATH", (bin.path() + ":" + qgetenv("PATH")).toUtf8());
    E2eWindow w(xrandr.Dir());
    w.window->comPortCheck();
    w.window->comPortCheck();
    const QString text = ErrorMessageText(kBrlttyCode);
    EXPECT_EQ(MessageText(*w.window, kBrlttyCode), text);
    EXPECT_TRUE(ShownOnce(*w.window, text));

    ASSERT_TRUE(QFile::remove(bin.filePath("brltty")));
    // The next scan after the directory's change is noticed.
    EXPECT_TRUE(WaitUntil([&] {
        w.window->comPortCheck();
        return MessageText(*w.window, kBrlttyCode).isEmpty();
    }));
    ExpectLoggedOnceEach(log.Take(), text);
}

}  // namespace
