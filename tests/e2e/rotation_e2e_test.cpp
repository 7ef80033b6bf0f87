// From a sensor on a serial line to xrandr: discovery, registration,
// pairing, rotation, unplugging and dragging, with the real session
// threads, pseudo-terminals and X server.
#include <QDateTime>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "e2e_util.h"
#include "serial/commclass.h"
#include "test_env.h"
#include "xrandr_tool.h"
#include "wait_until.h"

namespace {

using kvtest::E2eWindow;
using kvtest::RecordingXrandr;
using kvtest::SensorPort;
using kvtest::XrandrArgs;

constexpr uint64_t kIdA = 0x07060504030201;  // "12345670"
constexpr uint64_t kIdB = 0x02030405060708;   // "87654320"
constexpr uint64_t kIdC = 0x00AABBCCDDEEFF;

// A held GUI thread would stall for as long as the hanging xrandr sleeps
// (kHangSeconds); sanitizer builds on two busy cores stay well below this.
constexpr qint64 kGuiStallMs = 2500;
constexpr int kHangSeconds = 8;

// Counts GUI-thread timer ticks and the longest gap between two of them.
struct GuiTicker {
    GuiTicker() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            maxGapMs = std::max(maxGapMs, now - lastMs);
            lastMs = now;
            ++ticks;
        });
        clock.start();
        timer.start(20);
    }
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastMs = 0;
    qint64 maxGapMs = 0;
    int ticks = 0;
};

// Sends two agreeing reports on every given sensor, interleaved.
void TurnTogether(const std::vector<std::pair<SensorPort*, uint8_t>>& turns) {
    for (int round = 0; round < 2; ++round) {
        for (const auto& turn : turns) {
            int16_t x = 0, y = 0, z = 0;
            ASSERT_TRUE(DirectionToTriple(turn.second, &x, &y, &z));
            ASSERT_TRUE(turn.first->sensor.SendOrientation(x, y, z));
        }
        QTest::qWait(400);
    }
}

QString OutputOf(const CMySensorBmp* icon) {
    return icon->GetLinkedDisplay() ? icon->GetLinkedDisplay()->GetDisplayUIDString() : QString();
}

class E2eTest : public testing::Test {
protected:
    void SetUp() override {
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
        if (kvtest::HaveXorg())
            kvtest::DisableOutput(Display(), "DUMMY1");
        gDisableAllSensor = false;
    }
    void TearDown() override {
        if (kvtest::HaveXorg())
            kvtest::DisableOutput(Display(), "DUMMY1");
        gDisableAllSensor = false;
    }
    static QString Display() { return kvtest::CurrentXServer()->display(); }
    static void TwoMonitors() {
        KVTEST_REQUIRE_XORG();
        ASSERT_TRUE(kvtest::EnableDummyOutput(Display(), 1, 0));
    }
};

TEST_F(E2eTest, SensorIsFoundAndTurnsItsMonitorOnlyWhenItsDirectionChanges) {
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    ASSERT_FALSE(w.window->noSensorLabel->isHidden());
    SensorPort a(kIdA);
    ASSERT_TRUE(a.Linked());

    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetIDString(), "12345670");
    EXPECT_FALSE(icon->isHidden());
    EXPECT_TRUE(w.window->noSensorLabel->isHidden());
    ASSERT_FALSE(w.window->displayBmpList.isEmpty());
    EXPECT_EQ(icon->GetLinkedDisplay(), w.window->displayBmpList.first());
    const QString output = OutputOf(icon);

    a.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs(), QStringList{XrandrArgs(output, "left")});
    EXPECT_EQ(icon->GetOrientaitonValue(), 2);

    a.Turn(2);  // confirmed again, but no change
    QTest::qWait(300);
    EXPECT_EQ(xrandr.Runs().size(), 1);

    a.Turn(4);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 2);
    EXPECT_EQ(xrandr.Runs().last(), XrandrArgs(output, "normal"));
    EXPECT_EQ(icon->GetOrientaitonValue(), 4);
}

struct MountingCase {
    int side;
    int turn;
    uint8_t direction;
    const char* word;
};

class MountingTest : public E2eTest, public testing::WithParamInterface<MountingCase> {};

TEST_P(MountingTest, StoredMountingChangesTheRotationWord) {
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    kvtest::SetIniValue("12345670_pasteOnSideType", GetParam().side);
    kvtest::SetIniValue("12345670_pasteOrientationType", GetParam().turn);
    SensorPort a(kIdA);
    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);

    a.Turn(GetParam().direction);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs(), QStringList{XrandrArgs(OutputOf(icon), GetParam().word)});
}

// Back-mounted with turn 0 this would be "left", "inverted" and "normal".
INSTANTIATE_TEST_SUITE_P(Table, MountingTest,
                         testing::Values(MountingCase{1, 0, 2, "right"}, MountingCase{0, 1, 1, "right"},
                                         MountingCase{1, 3, 4, "left"}));

struct SilenceCase {
    const char* key;
};

class SilencedTest : public E2eTest, public testing::WithParamInterface<SilenceCase> {};

TEST_P(SilencedTest, RunsNothingWhileTheIconFollows) {
    RecordingXrandr xrandr;
    // Stored before the window is built: "disableAllSensor" is read then.
    E2eWindow w(xrandr.Dir(), [] { kvtest::SetIniValue(GetParam().key, true); });
    SensorPort a(kIdA);
    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);

    a.Turn(3);
    ASSERT_EVENTUALLY_EQ(icon->GetOrientaitonValue(), 3);
    QTest::qWait(300);
    EXPECT_TRUE(xrandr.Runs().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, SilencedTest,
                         testing::Values(SilenceCase{"sensorID_12345670"}, SilenceCase{"disableAllSensor"}));

TEST_F(E2eTest, TwoSensorsTurnTheirOwnMonitorsAndAWaitingOneTurnsNone) {
    TwoMonitors();
    if (HasFatalFailure() || IsSkipped())
        return;
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    ASSERT_EQ(w.window->displayBmpList.size(), 2);
    SensorPort a(kIdA), b(kIdB), c(kIdC);
    CMySensorBmp* iconA = w.Plug(a);
    CMySensorBmp* iconB = w.Plug(b);
    CMySensorBmp* iconC = w.Plug(c);
    ASSERT_TRUE(iconA && iconB && iconC);
    EXPECT_EQ(OutputOf(iconA), "DUMMY0");
    EXPECT_EQ(OutputOf(iconB), "DUMMY1");
    EXPECT_EQ(iconC->GetLinkedDisplay(), nullptr);

    if (!qEnvironmentVariableIsEmpty("KVZELMO_E2E_SHOT")) {
        w.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        QTest::qWait(200);
        w.window->grab().save(qEnvironmentVariable("KVZELMO_E2E_SHOT"));
    }

    TurnTogether({{&a, 2}, {&b, 3}});
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 2);
    // (Turning the first also moves the second, in the same call.)
    EXPECT_TRUE(kvtest::AnyRunTurns(xrandr.Runs(), "DUMMY0", "left")) << xrandr.Runs().join(' ').toStdString();
    EXPECT_TRUE(kvtest::AnyRunTurns(xrandr.Runs(), "DUMMY1", "right")) << xrandr.Runs().join(' ').toStdString();

    // Paired with nothing: the icon follows, no tool runs, and the direction
    // waits for a monitor. Dropped on DUMMY0, it turns that one at once.
    c.Turn(1);
    ASSERT_EVENTUALLY_EQ(kvtest::ShownDirection(*w.window, iconC), 1);
    CMyDisplayBmp* first = w.window->displayBmpList.first();
    ASSERT_TRUE(w.window->sensorDragDown(first->geometry().center(), iconC));
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 3);
    EXPECT_EQ(xrandr.Runs().last(), XrandrArgs("DUMMY0", "inverted"));
    EXPECT_FALSE(xrandr.Runs().contains(XrandrArgs("", "inverted")));
}

// Right after a plug the sensor's first direction can reach its session
// before the panel has paired the new icon (always so for an older sensor,
// which reports without waiting for a second reading). The monitor turns as
// soon as the icon is paired, and no tool ever runs for no monitor.
struct EarlyTurnCase {
    const char* name;
    uint8_t protocolVersion;
    int reports;  // a newer sensor confirms a direction on its second reading
};

void PrintTo(const EarlyTurnCase& c, std::ostream* os) { *os << c.name; }

class EarlyTurnTest : public E2eTest, public testing::WithParamInterface<EarlyTurnCase> {};

TEST_P(EarlyTurnTest, DirectionBeforeThePairingTurnsTheMonitorOnceItIsPaired) {
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    ASSERT_FALSE(w.window->displayBmpList.isEmpty());
    const QString output = w.window->displayBmpList.first()->GetDisplayUIDString();
    SensorPort a(kIdA);
    SensorIdentity identity = a.sensor.Identity();
    identity.protocolVersion = GetParam().protocolVersion;
    a.sensor.SetIdentity(identity);

    // Without the event loop the registration cannot reach the panel: the
    // session is registered and has the direction before any icon exists.
    w.listed.push_back(&a);
    w.window->comPortCheck();
    CommClass* session = w.window->commPortMap.value(a.path);
    ASSERT_NE(session, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!session->IsRegistered() && clock.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_TRUE(session->IsRegistered());
    const bool older = GetParam().protocolVersion < 2;
    for (int i = 0; i < GetParam().reports; ++i) {
        ASSERT_TRUE(older ? a.sensor.SendDirection(2) : a.SendDirection(2));
        ASSERT_TRUE(a.WaitUntilRead(10000, false));
    }
    QThread::msleep(100);  // the read chunk is parsed right after the read
    EXPECT_TRUE(w.Icon(a) == nullptr);

    ASSERT_EVENTUALLY_EQ(xrandr.Runs(), QStringList{XrandrArgs(output, "left")});
    ASSERT_NE(w.Icon(a), nullptr);
    EXPECT_EQ(kvtest::ShownDirection(*w.window, w.Icon(a)), 2);
}

INSTANTIATE_TEST_SUITE_P(Sensors, EarlyTurnTest,
                         testing::Values(EarlyTurnCase{"Older", 1, 1}, EarlyTurnCase{"Newer", 2, 2}),
                         [](const testing::TestParamInfo<EarlyTurnCase>& info) { return info.param.name; });

TEST_F(E2eTest, UnpluggingRemovesExactlyThatSensorWithoutHoldingTheGui) {
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    SensorPort a(kIdA), b(kIdB);
    ASSERT_NE(w.Plug(a), nullptr);
    CMySensorBmp* iconB = w.Plug(b);
    ASSERT_NE(iconB, nullptr);

    a.sensor.Unplug();
    w.Unlist(a);
    QElapsedTimer clock;
    clock.start();
    w.window->comPortCheck();
    const qint64 scanMs = clock.elapsed();
    std::printf("[ e2e ] port scan that dropped a session took %lld ms\n", static_cast<long long>(scanMs));
    EXPECT_LT(scanMs, kGuiStallMs);

    EXPECT_EQ(w.Icon(a), nullptr);
    EXPECT_EQ(w.Icon(b), iconB);
    EXPECT_EQ(w.window->sensorBmpList.size(), 1);
    EXPECT_FALSE(w.window->commPortMap.contains(a.path));
    EXPECT_TRUE(w.window->commPortMap.contains(b.path));

    const QString outputB = OutputOf(iconB);  // re-paired after the removal
    b.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs(), QStringList{XrandrArgs(outputB, "left")});
}

TEST_F(E2eTest, DragByRealMouseRepairsAndTheNextReportTurnsTheNewMonitor) {
    TwoMonitors();
    if (HasFatalFailure() || IsSkipped())
        return;
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    SensorPort a(kIdA);
    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(OutputOf(icon), "DUMMY0");
    a.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 1);
    EXPECT_TRUE(kvtest::AnyRunTurns(xrandr.Runs(), "DUMMY0", "left")) << xrandr.Runs().first().toStdString();

    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    const QPoint from = icon->mapToGlobal(icon->rect().center());
    CMyDisplayBmp* second = w.window->displayBmpList.at(1);
    const QPoint to = second->mapToGlobal(second->rect().center());
    for (const QStringList& args : {QStringList{"mousemove", QString::number(from.x()), QString::number(from.y())},
                                    QStringList{"mousedown", "1"},
                                    QStringList{"mousemove", QString::number((from.x() + to.x()) / 2),
                                                QString::number((from.y() + to.y()) / 2)},
                                    QStringList{"mousemove", QString::number(to.x()), QString::number(to.y())},
                                    QStringList{"mouseup", "1"}}) {
        QProcess tool;
        tool.start("xdotool", args);
        ASSERT_TRUE(tool.waitForFinished(5000));
        QTest::qWait(60);
    }
    ASSERT_EVENTUALLY_EQ(OutputOf(icon), QString("DUMMY1"));
    EXPECT_EQ(QSettings(SettingsFilePath(), QSettings::IniFormat).value("sensorMap_12345670").toString(), "DUMMY1");

    a.Turn(2);  // the same direction: the drop made it count again
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 2);
    EXPECT_EQ(xrandr.Runs().last(), XrandrArgs("DUMMY1", "left"));
}

TEST_F(E2eTest, MissingXrandrFreezesNothingAndLaterRunsStillHappen) {
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    SensorPort a(kIdA);
    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);
    QTemporaryDir empty;
    {
        kvtest::ScopedEnv noTool("PATH", empty.path().toUtf8());
        GuiTicker ticker;
        a.Turn(2);
        ASSERT_EVENTUALLY_EQ(icon->GetOrientaitonValue(), 2);
        // The icon shows the direction before the receive thread tries the
        // tool; a failed start takes about a second under ThreadSanitizer.
        // Let it end before PATH changes back and the next reports arrive.
        QTest::qWait(3000);
        EXPECT_LT(ticker.maxGapMs, kGuiStallMs);
    }
    EXPECT_TRUE(xrandr.Runs().isEmpty());
    a.Turn(4);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs(), QStringList{XrandrArgs(OutputOf(icon), "normal")});
}

// An xrandr that hangs for the first monitor, the one a first sensor pairs with.
RecordingXrandr::Options HangOnFirstMonitor() {
    RecordingXrandr probe;  // only to learn the first monitor's name
    E2eWindow w(probe.Dir());
    RecordingXrandr::Options hang;
    if (!w.window->displayBmpList.isEmpty())
        hang.hangOutput = w.window->displayBmpList.first()->GetDisplayUIDString();
    hang.hangSeconds = kHangSeconds;
    return hang;
}

TEST_F(E2eTest, HangingXrandrHoldsOnlyItsOwnSensor) {
    const RecordingXrandr::Options hang = HangOnFirstMonitor();
    ASSERT_FALSE(hang.hangOutput.isEmpty());
    const QString firstOutput = hang.hangOutput;
    RecordingXrandr xrandr(hang);
    E2eWindow w(xrandr.Dir());
    SensorPort a(kIdA), b(kIdB);
    CMySensorBmp* iconA = w.Plug(a);
    CMySensorBmp* iconB = w.Plug(b);
    ASSERT_TRUE(iconA && iconB);
    ASSERT_EQ(OutputOf(iconA), firstOutput);

    GuiTicker ticker;
    a.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 1);  // started, and now hanging
    // The other sensor's session goes on meanwhile: its icon (waiting for a
    // monitor of its own) follows its direction.
    b.Turn(3);
    ASSERT_EVENTUALLY_EQ(kvtest::ShownDirection(*w.window, iconB), 3);
    EXPECT_EQ(xrandr.Runs().size(), 1);

    // Unplugging the sensor whose tool hangs must not wait for the tool.
    a.sensor.Unplug();
    w.Unlist(a);
    QElapsedTimer clock;
    clock.start();
    w.window->comPortCheck();
    EXPECT_LT(clock.elapsed(), kGuiStallMs);
    EXPECT_EQ(w.Icon(a), nullptr);
    EXPECT_LT(ticker.maxGapMs, kGuiStallMs);
    EXPECT_GT(ticker.ticks, 20);
}

TEST_F(E2eTest, QuittingDoesNotWaitForAHungXrandr) {
    const RecordingXrandr::Options hang = HangOnFirstMonitor();
    ASSERT_FALSE(hang.hangOutput.isEmpty());
    RecordingXrandr xrandr(hang);
    auto w = std::make_unique<E2eWindow>(xrandr.Dir());
    SensorPort a(kIdA);
    ASSERT_NE(w->Plug(a), nullptr);
    a.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 1);  // the receive thread now waits for the tool

    QElapsedTimer clock;
    clock.start();
    w.reset();  // the window's destruction closes the session whose thread waits
    const qint64 quitMs = clock.elapsed();
    RecordProperty("quitMs", static_cast<int>(quitMs));
    EXPECT_LT(quitMs, kGuiStallMs);
}

TEST_F(E2eTest, XephyrReallyRotates) {
    QString why;
    std::unique_ptr<kvtest::XServer> nested = kvtest::XServer::StartXephyr(Display(), &why);
    if (!nested)
        GTEST_SKIP() << "Xephyr unavailable: " << why.toStdString();
    RecordingXrandr::Options pass;
    pass.passToDisplay = nested->display();
    RecordingXrandr xrandr(pass);
    std::unique_ptr<E2eWindow> w;
    {
        // The window lists the monitors of the nested server: its one output "default".
        kvtest::ScopedEnv display("DISPLAY", nested->display().toUtf8());
        w = std::make_unique<E2eWindow>(xrandr.Dir());
    }
    // Qt runs on the outer server: its RandR events (outputs the other tests
    // switch) must not make the window list the outer server's monitors.
    QObject::disconnect(w->window->displayChangeTimer, nullptr, w->window.get(), nullptr);
    SensorPort a(kIdA);
    CMySensorBmp* icon = w->Plug(a);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(OutputOf(icon), "default");

    // The road of a turn, from the confirming report until the server
    // itself reports the new rotation (bench/README).
    for (const auto& [direction, rotation] : {std::pair<uint8_t, const char*>{2, "left"}, {4, "normal"}}) {
        a.Report(direction);
        ASSERT_TRUE(a.SendDirection(direction));
        const double confirmedAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        ASSERT_EVENTUALLY_EQ_WITHIN(kvtest::NestedRotation(nested->display()), QString(rotation), 5000);
        const double readBackAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        std::printf("[ e2e ] Xephyr, one monitor turns %s: report to the xrandr call: %.0f ms, to read-back: %.0f ms\n",
                    rotation, (xrandr.TimedRuns().back().startedAt - confirmedAt) * 1000.0,
                    (readBackAt - confirmedAt) * 1000.0);
        ASSERT_TRUE(a.WaitUntilRead());
    }
    EXPECT_EQ(xrandr.Runs(), QStringList({XrandrArgs("default", "left"), XrandrArgs("default", "normal")}));
}

}  // namespace

namespace {

// Starting, running and ending a hung tool all fall under the one deadline
// given: the call returns soon after it and leaves no tool running.
TEST(XrandrDeadline, HungToolIsEndedSoonAfterTheDeadline) {
    RecordingXrandr xrandr(RecordingXrandr::Options{QString(), "HUNG", 120});
    kvtest::ScopedEnv path("PATH", (xrandr.Dir() + ":" + qgetenv("PATH")).toUtf8());
    QElapsedTimer clock;
    clock.start();
    setScreenOrientation("left", "HUNG", nullptr, 300);
    EXPECT_LT(clock.elapsed(), 5000) << "a 300 ms deadline kept the caller waiting";
    EXPECT_EQ(xrandr.Runs(), QStringList{XrandrArgs("HUNG", "left")});
    QProcess pgrep;
    pgrep.start("pgrep", {"-f", "^sleep 120$", "-P", QString::number(getpid())});
    pgrep.waitForFinished(5000);
    EXPECT_TRUE(pgrep.readAllStandardOutput().trimmed().isEmpty()) << "the hung tool is still running";
}

}  // namespace
