// kvZelmo on a private session bus, driven by real clients: gdbus, and the
// program's own --status, --monitor, --lock and --unlock. The sensors are
// simulated on pseudo-terminals; the monitors are the private X server's.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "test_env.h"
#include "wait_until.h"
#include "xrandr_tool.h"

namespace {

using kvtest::KvZelmoSession;
using kvtest::PtySensor;
using kvtest::Ran;

// One `kvzelmo --status` line per sensor, keyed by identifier.
QMap<QString, QString> StatusLines(const KvZelmoSession& session)
{
    // Each line begins with "sensor=<id>", and stripping that prefix keys the map by identifier. A
    // second line with the same identifier would replace the first.
    QMap<QString, QString> lines;
    for (const QString& line : session.Run({"--status"}).out.split('\n', Qt::SkipEmptyParts))
        lines.insert(line.section(' ', 0, 0).mid(QStringLiteral("sensor=").size()), line);
    return lines;
}

// Scans the space-separated fields for the first "name=" field and returns what follows it. For
// example, "sensor=X monitor=DUMMY0" with "monitor" gives "DUMMY0". When no field matches, it
// returns an empty string.
QString StatusField(const QString& line, const QString& name)
{
    for (const QString& field : line.split(' '))
        if (field.startsWith(name + '='))
            return field.mid(name.size() + 1);
    return QString();
}

class DesktopBusTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
    }

    // Starts kvzelmo watching the sensors and waits until the bus lists them all.
    void StartWith(std::initializer_list<PtySensor*> sensors)
    {
        QStringList args;
        for (PtySensor* sensor : sensors)
            args << "--port" << sensor->Path();
        program = session.Start(args);
        const int count = static_cast<int>(sensors.size());
        // Done once every sensor has a status line and no line shows monitor=-. The wait's own
        // result is dropped; the ASSERT below reports a failure together with the program's
        // standard error.
        kvtest::WaitUntil([&] {
            const auto lines = StatusLines(session);
            return lines.size() == count &&
                   std::all_of(lines.begin(), lines.end(), [](const QString& l) { return StatusField(l, "monitor") != "-"; });
        }, 20000);
        ASSERT_EQ(StatusLines(session).size(), count) << program->readAllStandardError().toStdString();
    }

    // Reports `direction` until the sensor's status shows it settled.
    bool Settle(PtySensor& sensor, const QString& word)
    {
        return kvtest::WaitUntil([&] {
            // Maps the word to the direction code the sensor reports: up 4, right 2, down 1,
            // anything else 3. The report is repeated every 150 ms inside the wait because a
            // direction only settles after repeated reports.
            sensor.Report(word == "up" ? 4 : word == "right" ? 2 : word == "down" ? 1 : 3);
            QThread::msleep(150);
            return StatusField(StatusLines(session).value(sensor.Id()), "direction") == word;
        }, 20000);
    }

    // Members are initialized in declaration order, so the bus exists before the session reads its
    // address.
    kvtest::PrivateSessionBus bus;
    KvZelmoSession session{bus.Address()};
    // Owned by the session's process list and ended by StopAll. The pointer stays valid until
    // then.
    QProcess* program = nullptr;
};

TEST_F(DesktopBusTest, EveryTurnReachesTheMonitorClientAndTheStatus)
{
    PtySensor sensor(0x01020304050607ULL);
    StartWith({&sensor});
    const QString monitor = StatusField(StatusLines(session).value(sensor.Id()), "monitor");

    QProcess* watcher = session.Start({"--monitor"});
    // It says on standard error once it listens.
    QByteArray said;
    // Standard error is gathered across polls because it may arrive in pieces.
    ASSERT_TRUE(kvtest::WaitUntil([&] {
        said += watcher->readAllStandardError();
        return !said.isEmpty();
    }, 10000));
    EXPECT_TRUE(said.contains("Ctrl-C")) << said.toStdString();

    ASSERT_TRUE(Settle(sensor, "right"));
    // The check waits for a whole line so that readLine below returns the complete report.
    ASSERT_TRUE(kvtest::WaitUntil([&] { return watcher->canReadLine(); }, 10000))
        << watcher->readAllStandardError().toStdString();
    const QString status = StatusLines(session).value(sensor.Id());
    const QString rotation = StatusField(status, "rotation");
    EXPECT_EQ(QString::fromUtf8(watcher->readLine()).trimmed(),
              QString("sensor=%1 monitor=%2 rotation=%3").arg(sensor.Id(), monitor, rotation));
    // Exactly one recorded xrandr run, in the recording script's bracketed form, shows that one
    // settled turn produced one rotation.
    EXPECT_EQ(session.XrandrRuns(), QStringList{QString("[--output][%1][--rotate][%2]").arg(monitor, rotation)});
    EXPECT_EQ(status, QString("sensor=%1 port=%2 monitor=%3 direction=right rotation=%4 enabled=yes")
                          .arg(sensor.Id(), sensor.Path(), monitor, rotation));

    // The same through gdbus, and as JSON.
    const Ran sensors = session.Call("com.falkrin.kvzelmo.Sensors.GetSensors");
    // gdbus prints the reply in GVariant text: a tuple holding one array of (id, port, monitor,
    // direction, rotation, enabled) entries.
    EXPECT_EQ(sensors.out.trimmed(), QString("([('%1', '%2', '%3', 'right', '%4', true)],)")
                                         .arg(sensor.Id(), sensor.Path(), monitor, rotation));
    const QJsonObject json = QJsonDocument::fromJson(session.Run({"--status", "--json"}).out.toUtf8()).object();
    EXPECT_EQ(json["rotationLocked"], QJsonValue(false));
    const QJsonObject first = json["sensors"].toArray().first().toObject();
    EXPECT_EQ(first["identifier"].toString(), sensor.Id());
    EXPECT_EQ(first["monitor"].toString(), monitor);
    EXPECT_EQ(first["enabled"], QJsonValue(true));
}

TEST_F(DesktopBusTest, LockStopsTurningAndIsKeptUnlockTurnsAgain)
{
    PtySensor sensor(0x11121314151617ULL);
    StartWith({&sensor});

    const Ran locked = session.Run({"--lock"});
    ASSERT_EQ(locked.code, 0) << locked.err.toStdString();
    // The lock is written to the user's settings file, not only held in the running process.
    EXPECT_EQ(session.Setting("disableAllSensor"), "true");
    EXPECT_EQ(session.Gdbus({"call", "--session", "--dest", "com.falkrin.kvzelmo", "--object-path",
                             "/com/falkrin/kvzelmo", "--method", "org.freedesktop.DBus.Properties.Get",
                             "com.falkrin.kvzelmo.Sensors", "RotationLocked"})
                  .out.trimmed(),
              "(<true>,)");

    // Settled while locked: seen, but no monitor turns.
    ASSERT_TRUE(Settle(sensor, "up"));
    ASSERT_EQ(session.Run({"--unlock"}).code, 0);
    EXPECT_EQ(session.Setting("disableAllSensor"), "false");
    ASSERT_TRUE(Settle(sensor, "down"));
    // Without a turn after the unlock, the recorded list would stay empty and this wait would
    // fail.
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !session.XrandrRuns().isEmpty(); }));
    // The first turn is the one after the unlock.
    const QString status = StatusLines(session).value(sensor.Id());
    // A single run shows that settling on "up" while locked produced no xrandr call.
    EXPECT_EQ(session.XrandrRuns(), QStringList{QString("[--output][%1][--rotate][%2]")
                                                    .arg(StatusField(status, "monitor"), StatusField(status, "rotation"))});
}

TEST_F(DesktopBusTest, PairingAndSwitchingThroughTheBusWriteWhatThePanelWrites)
{
    KVTEST_REQUIRE_XORG();
    const QString display = qEnvironmentVariable("DISPLAY");
    // Adds a second output so that the two sensors can be paired with different monitors, as
    // asserted below. The DisableOutput call at the end removes it again.
    ASSERT_TRUE(kvtest::EnableDummyOutput(display, 1, 0));
    PtySensor a(0x21222324252627ULL);
    PtySensor b(0x31323334353637ULL);
    StartWith({&a, &b});
    const auto before = StatusLines(session);
    const QString monitorA = StatusField(before.value(a.Id()), "monitor");
    const QString monitorB = StatusField(before.value(b.Id()), "monitor");
    ASSERT_NE(monitorA, monitorB);

    // As a drop of A on B's monitor: the two swap, both entries rewritten.
    const Ran paired = session.Call("com.falkrin.kvzelmo.Sensors.PairSensor", {a.Id(), monitorB});
    ASSERT_EQ(paired.code, 0) << paired.err.toStdString();
    EXPECT_EQ(session.Setting("sensorMap_" + a.Id()), monitorB);
    EXPECT_EQ(session.Setting("sensorMap_" + b.Id()), monitorA);
    const auto after = StatusLines(session);
    EXPECT_EQ(StatusField(after.value(a.Id()), "monitor"), monitorB);
    EXPECT_EQ(StatusField(after.value(b.Id()), "monitor"), monitorA);

    ASSERT_EQ(session.Call("com.falkrin.kvzelmo.Sensors.SetSensorEnabled", {b.Id(), "false"}).code, 0);
    // Disabling stores sensorID_<id> as "true" while the status shows enabled=no.
    EXPECT_EQ(session.Setting("sensorID_" + b.Id()), "true");
    EXPECT_EQ(StatusField(StatusLines(session).value(b.Id()), "enabled"), "no");

    // Refusals name what was wrong and change nothing.
    const struct {
        const char* method;
        QStringList args;
        const char* error;
    } refusals[] = {
        {"PairSensor", {"0", monitorA}, "com.falkrin.kvzelmo.Error.UnknownSensor"},
        {"PairSensor", {a.Id(), "NO-SUCH-OUTPUT"}, "com.falkrin.kvzelmo.Error.UnknownMonitor"},
        {"SetSensorEnabled", {"0", "true"}, "com.falkrin.kvzelmo.Error.UnknownSensor"},
    };
    for (const auto& refusal : refusals) {
        const Ran ran = session.Call(QString("com.falkrin.kvzelmo.Sensors.") + refusal.method, refusal.args);
        EXPECT_NE(ran.code, 0) << refusal.method;
        EXPECT_TRUE(ran.err.contains(refusal.error)) << ran.err.toStdString();
    }
    // The failed calls left A's pairing as the successful PairSensor set it.
    EXPECT_EQ(session.Setting("sensorMap_" + a.Id()), monitorB);
    ASSERT_TRUE(kvtest::DisableOutput(display, "DUMMY1"));
}

// What the administrator fixed: the bus and the clients refuse to change it,
// say why, and leave the settings as they were.
TEST_F(DesktopBusTest, SettingsTheAdministratorLockedAreRefused)
{
    // This must happen before StartWith, because processes read the administrator's file when they
    // start. lockedKeys covers disableAllSensor and every sensorID_ key.
    ASSERT_TRUE(session.WriteSystemSettings("[General]\ndisableAllSensor=false\n"
                                            "lockedKeys=\"disableAllSensor;sensorID_*\"\n"));
    PtySensor sensor(0x41424344454647ULL);
    StartWith({&sensor});

    const Ran locked = session.Run({"--lock"});
    // Exit code 3 separates a locked setting from the "no kvZelmo" code 1 checked in the test
    // below.
    EXPECT_EQ(locked.code, 3);
    EXPECT_TRUE(locked.err.contains("fixed by the administrator")) << locked.err.toStdString();
    const Ran switchedOff = session.Call("com.falkrin.kvzelmo.Sensors.SetSensorEnabled", {sensor.Id(), "false"});
    EXPECT_NE(switchedOff.code, 0);
    EXPECT_TRUE(switchedOff.err.contains("com.falkrin.kvzelmo.Error.Locked")) << switchedOff.err.toStdString();

    // An empty value means the key is absent from the user's file.
    EXPECT_TRUE(session.Setting("disableAllSensor").isEmpty()) << "a locked key reached the user's file";
    EXPECT_TRUE(session.Setting("sensorID_" + sensor.Id()).isEmpty());
    EXPECT_EQ(StatusField(StatusLines(session).value(sensor.Id()), "enabled"), "yes");
    // And turning goes on.
    ASSERT_TRUE(Settle(sensor, "right"));
    EXPECT_TRUE(kvtest::WaitUntil([&] { return !session.XrandrRuns().isEmpty(); }));
}

// Without a running kvZelmo, and without a bus at all, every client says so.
TEST(BusClientsAlone, SayClearlyThatNoKvZelmoRuns)
{
    kvtest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running());
    // First a running bus with no kvzelmo on it, then an empty address, which the session turns
    // into DBUS_SESSION_BUS_ADDRESS=disabled:.
    for (const QString& address : {bus.Address(), QString()}) {
        KvZelmoSession session(address);
        for (const QStringList& args : {QStringList{"--status"}, {"--status", "--json"}, {"--monitor"}, {"--lock"},
                                        {"--unlock"}}) {
            const Ran ran = session.Run(args);
            EXPECT_EQ(ran.code, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(ran.err.contains("no kvZelmo is running")) << ran.err.toStdString();
            // Clients report only on standard error when nothing answers.
            EXPECT_TRUE(ran.out.isEmpty());
        }
    }
}

}  // namespace
