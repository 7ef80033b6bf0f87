// Port sessions on real pseudo-terminals, against the simulated sensor or a
// bare pty master where the exact bytes or the closing of the line matter.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "pty_peer.h"
#include "tests/support/open_as_nobody.h"
#include "recording_sink.h"
#include "serial/commclass.h"
#include "tools/sim/simulated_sensor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The session dispatches at most one packet per read and pauses 300 ms after
// each, so a sensor's reports have to be spaced like a real sensor's.
constexpr auto kReportSpacing = 400ms;

SensorIdentity Identity(uint64_t deviceId)
{
    SensorIdentity id;
    id.deviceId = deviceId;
    id.firstByte = 0x5A;
    id.rawModel = 2;
    id.functionBits = 0x580;
    id.deviceClass = 0x06;
    return id;
}

void SendDirectionTwice(SimulatedSensor& sensor, uint8_t direction)
{
    int16_t x, y, z;
    ASSERT_TRUE(DirectionToTriple(direction, &x, &y, &z));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(sensor.SendOrientation(x, y, z));
        std::this_thread::sleep_for(kReportSpacing);
    }
}

std::unique_ptr<CommClass> OpenSession(const std::string& path, SensorEventSink* sink = nullptr)
{
    auto session = std::make_unique<CommClass>(sink);
    EXPECT_EQ(session->Open(path, 9600), 1);
    return session;
}

template <typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

int OpenDescriptorCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count - 1;  // the directory's own descriptor
}

TEST(CommClassOpen, ResultsForMissingRunningAndStoppedSessions)
{
    CommClass missing;
    EXPECT_EQ(missing.Open("/dev/does-not-exist-kvzelmo", 9600), -1);
    EXPECT_EQ(missing.RunningThreadsForTest(), 0);

    PtyPeer peer;
    CommClass session;
    ASSERT_EQ(session.Open(peer.SlavePath(), 9600), 1);
    EXPECT_EQ(session.RunningThreadsForTest(), 3);
    EXPECT_EQ(session.Open("/dev/another", 9600), 1);  // already running: only the name changes
    EXPECT_EQ(session.GetPortName(), "/dev/another");
    EXPECT_EQ(session.RunningThreadsForTest(), 3);
    EXPECT_FALSE(session.IsUnPlugedIn());

    session.Close();
    EXPECT_TRUE(WaitUntil([&] { return session.RunningThreadsForTest() == 0; }, 1s));
    EXPECT_EQ(session.Open(peer.SlavePath(), 9600), -1);  // a stopped session stays stopped
    EXPECT_EQ(session.RunningThreadsForTest(), 0);
}

// What refused or ended a session comes back as a step and errno, for the
// owner to name the port and the remedy; the serial layer prints nothing.
TEST(CommClassFailure, OpenAndLineSetUpFailuresCarryTheirReason)
{
    // A pty whose slave was never unlocked refuses every open, root's too.
    const int lockedMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(lockedMaster, 0);
    const std::string lockedSlave = ptsname(lockedMaster);
    char regularFile[] = "/tmp/kvzelmo-not-a-tty-XXXXXX";
    const int fileFd = mkstemp(regularFile);
    ASSERT_GE(fileFd, 0);
    close(fileFd);

    struct Case {
        std::string path;
        SerialFailure::Step step;
        int error;
    };
    const Case cases[] = {
        {"/dev/does-not-exist-kvzelmo", SerialFailure::Step::Open, ENOENT},
        {lockedSlave, SerialFailure::Step::Open, EIO},
        {regularFile, SerialFailure::Step::LineSetup, ENOTTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        CommClass session;
        EXPECT_EQ(session.Open(c.path, 9600), -1);
        EXPECT_EQ(session.RunningThreadsForTest(), 0);
        EXPECT_EQ(session.LastFailure().step, c.step);
        EXPECT_EQ(session.LastFailure().error, c.error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    close(lockedMaster);
    unlink(regularFile);
}

TEST(CommClassFailure, FailedOpenMayBeRetriedAndUnplugIsAnIoFailure)
{
    PtyPeer peer;
    CommClass session;
    ASSERT_EQ(session.Open("/dev/does-not-exist-kvzelmo", 9600), -1);
    ASSERT_EQ(session.Open(peer.SlavePath(), 9600), 1);  // the port came back
    EXPECT_FALSE(session.LastFailure().failed());

    peer.CloseMaster();  // unplugged
    EXPECT_TRUE(WaitUntil([&] { return !session.IsReceiving(); }, 2s));
    // Whichever thread met the gone device first says so.
    const SerialFailure::Step step = session.LastFailure().step;
    EXPECT_TRUE(step == SerialFailure::Step::Read || step == SerialFailure::Step::Write);
    EXPECT_EQ(session.LastFailure().error, EIO);

    CommClass closed;
    PtyPeer other;
    ASSERT_EQ(closed.Open(other.SlavePath(), 9600), 1);
    closed.Close();  // asked to stop: no failure
    EXPECT_TRUE(WaitUntil([&] { return closed.RunningThreadsForTest() == 0; }, 1s));
    EXPECT_FALSE(closed.LastFailure().failed());
}

TEST(CommClassLine, FirstRequestGoesOutRightAfterOpen)
{
    PtyPeer peer;
    auto session = OpenSession(peer.SlavePath());
    // Sync byte, then command 1 with value 0x58, checksum low byte first, unnamed bytes 0.
    const std::vector<uint8_t> request = {0x16, 0x02, 0x00, 0x01, 0x04, 0xFB, 0xA4, 0x58, 0x00, 0x00, 0x00};
    EXPECT_EQ(peer.Read(request.size() + 1, 1s), request);
    // The line was set up for the sensor.
    termios t{};
    const int fd = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetispeed(&t), speed_t{B9600});
    EXPECT_EQ(t.c_lflag & ICANON, 0u);
}

TEST(CommClassSensor, RegistersTheSensorAndForwardsAgreeingDirections)
{
    SimulatedSensor sensor(Identity(0x07060504030201));
    RecordingSink sink;
    auto session = OpenSession(sensor.SlavePath(), &sink);

    ASSERT_TRUE(sink.WaitForRegistrations(1, 3s));
    const Registration reg = sink.Registrations().front();
    EXPECT_EQ(reg.reserved, 0);
    EXPECT_GT(reg.instanceNumber, 0u);
    EXPECT_EQ(reg.deviceId, 0x07060504030201);
    EXPECT_EQ(reg.firstByte, 0x5A);
    EXPECT_EQ(reg.modelCode, 2);
    EXPECT_EQ(reg.functionBits, 0x580);
    EXPECT_EQ(session->GetDeviceId(), 0x07060504030201);
    EXPECT_TRUE(session->IsRegistered());

    SendDirectionTwice(sensor, 4);
    ASSERT_TRUE(sink.WaitForDirections(1, 1s));
    EXPECT_EQ(sink.Directions().front(), (Direction{0x07060504030201, 4}));

    // A repeated reply registers again under the same instance number.
    ASSERT_TRUE(sensor.SendRaw(MakeDeviceInfoReply(Identity(0x07060504030201))));
    ASSERT_TRUE(sink.WaitForRegistrations(2, 1s));
    EXPECT_EQ(sink.Registrations().back().instanceNumber, reg.instanceNumber);
}

TEST(CommClassSensor, DirectionsBeforeRegistrationAreNotForwarded)
{
    SimulatedSensor sensor(Identity(0x1122334455));
    sensor.SetAnswering(false);
    RecordingSink sink;
    auto session = OpenSession(sensor.SlavePath(), &sink);
    ASSERT_TRUE(sensor.WaitForRequests(1, 1s));

    SendDirectionTwice(sensor, 4);  // confirmed by the parser, but nobody is registered yet
    ASSERT_TRUE(sensor.SendRaw(MakeDeviceInfoReply(Identity(0x1122334455))));
    ASSERT_TRUE(sink.WaitForRegistrations(1, 1s));
    std::this_thread::sleep_for(kReportSpacing);
    SendDirectionTwice(sensor, 2);

    ASSERT_TRUE(sink.WaitForDirections(1, 1s));
    EXPECT_EQ(sink.Directions(), (std::vector<Direction>{{0x1122334455, 2}}));
}

// Sends one packet and waits until the session has read it, so that the
// next one is a read (and a reading) of its own.
void SendRead(SimulatedSensor& sensor, const std::vector<uint8_t>& packet)
{
    ASSERT_TRUE(sensor.SendRaw(packet));
    ASSERT_TRUE(WaitUntil([&] { return sensor.UnreadByHost() == 0; }, 10s));
}

size_t CountLines(const std::string& log, const std::string& part)
{
    size_t lines = 0;
    for (size_t at = 0; (at = log.find(part, at)) != std::string::npos; at += part.size())
        ++lines;
    return lines;
}

// An older sensor's direction byte above 4 means no direction known here:
// nothing is forwarded (so nothing turns), the last direction stands, and
// the log names each such code once.
TEST(CommClassSensor, OlderSensorsCodesAboveFourAreNoDirection)
{
    SensorIdentity identity = Identity(0x0A0B0C);
    identity.protocolVersion = 1;
    SimulatedSensor sensor(identity);
    RecordingSink sink;
    testing::internal::CaptureStderr();
    auto session = OpenSession(sensor.SlavePath(), &sink);
    ASSERT_TRUE(sink.WaitForRegistrations(1, 3s));

    for (uint8_t code : {2, 7, 7, 0, 255, 4})
        SendRead(sensor, MakeDirectionPacket(code));
    const bool forwarded = sink.WaitForDirections(2, 2s);
    session->RepeatDirection();  // the current direction is still 4
    const bool repeated = sink.WaitForDirections(3, 2s);
    session.reset();
    const std::string log = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(forwarded && repeated) << log;
    EXPECT_EQ(sink.Directions(), (std::vector<Direction>{{0x0A0B0C, 2}, {0x0A0B0C, 4}, {0x0A0B0C, 4}}));
    EXPECT_EQ(CountLines(log, "direction code 7,"), 1u) << log;
    EXPECT_EQ(CountLines(log, "direction code 255,"), 1u) << log;
}

// The owner asks for the current direction again when it could not act on
// it (no monitor yet): before registration there is nothing to hand over;
// a direction read before it is handed over once the sensor is registered.
TEST(CommClassSensor, RepeatHandsTheCurrentDirectionOverOnceMore)
{
    SimulatedSensor sensor(Identity(0x0D0E0F));
    sensor.SetAnswering(false);
    RecordingSink sink;
    auto session = OpenSession(sensor.SlavePath(), &sink);
    ASSERT_TRUE(sensor.WaitForRequests(1, 1s));
    session->RepeatDirection();  // nothing reported yet

    int16_t x, y, z;
    ASSERT_TRUE(DirectionToTriple(3, &x, &y, &z));
    SendRead(sensor, MakeOrientationPacket(2, x, y, z));
    SendRead(sensor, MakeOrientationPacket(2, x, y, z));  // confirmed, but not registered yet
    session->RepeatDirection();
    SendRead(sensor, MakeDeviceInfoReply(Identity(0x0D0E0F)));
    ASSERT_TRUE(sink.WaitForRegistrations(1, 2s));
    EXPECT_FALSE(sink.WaitForDirections(1, 500ms));

    session->RepeatDirection();
    ASSERT_TRUE(sink.WaitForDirections(1, 2s));
    EXPECT_EQ(sink.Directions(), (std::vector<Direction>{{0x0D0E0F, 3}}));
}

TEST(CommClassSensor, TwoSessionsRegisteringAtOnceGetDistinctInstanceNumbers)
{
    SimulatedSensor first(Identity(0xA1));
    SimulatedSensor second(Identity(0xB2));
    RecordingSink sink;
    auto a = OpenSession(first.SlavePath(), &sink);
    auto b = OpenSession(second.SlavePath(), &sink);

    ASSERT_TRUE(sink.WaitForRegistrations(2, 3s));
    const std::vector<Registration> regs = sink.Registrations();
    EXPECT_NE(regs[0].instanceNumber, regs[1].instanceNumber);
    EXPECT_GT(std::min(regs[0].instanceNumber, regs[1].instanceNumber), 0u);
    EXPECT_EQ(a->GetDeviceId(), 0xA1);
    EXPECT_EQ(b->GetDeviceId(), 0xB2);
}

// Stands in for a home window whose receive thread waits for a slow xrandr:
// the first direction report blocks until the test lets it go.
class StuckSink : public RecordingSink {
public:
    void orientationChangeNotify(long long deviceId, int direction) override {
        RecordingSink::orientationChangeNotify(deviceId, direction);
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [this] { return free; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            free = true;
        }
        released.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
};

// One reader per sensor: while a session holds the line another user's
// program cannot open it, and Close lets go of it at once, even while the
// receive thread is still busy elsewhere.
TEST(CommClassExclusive, HeldLineRefusesOtherUsersUntilClosed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to open the line as another user (root's own opens ignore TIOCEXCL)";
    SimulatedSensor sensor(Identity(0x07060504030201));
    const std::string line = sensor.SlavePath();
    ASSERT_EQ(chmod(line.c_str(), 0666), 0);
    ASSERT_EQ(kvtest::OpenAsNobody(line), 0) << "the line should be open to anyone before the session";

    StuckSink sink;
    auto session = OpenSession(line, &sink);
    EXPECT_EQ(kvtest::OpenAsNobody(line), EBUSY);

    ASSERT_TRUE(sink.WaitForRegistrations(1, 3s));
    SendDirectionTwice(sensor, 4);
    ASSERT_TRUE(sink.WaitForDirections(1, 2s));  // the receive thread now waits in the sink
    session->Close();
    EXPECT_GT(session->RunningThreadsForTest(), 0);
    EXPECT_EQ(kvtest::OpenAsNobody(line), 0) << "Close kept the line while a thread was busy";

    sink.Release();
    session.reset();
    EXPECT_EQ(kvtest::OpenAsNobody(line), 0);
}

TEST(CommClassSend, RefusesPacketsItsLengthByteCannotHold)
{
    const std::vector<uint8_t> data(300, 0x42);
    struct Case {
        const uint8_t* data;
        int length;
        int result;
    };
    const Case cases[] = {
        {nullptr, 10, 0}, {data.data(), -1, 0}, {data.data(), 0, 0}, {data.data(), 255, 0},
        {data.data(), 254, 1}, {data.data(), 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CommClass session;  // not opened: the queue just holds what was accepted
        EXPECT_EQ(session.SendData(c.data, c.length), c.result);
        const auto queued = session.QueuedPacketsForTest();
        ASSERT_EQ(queued.size(), c.result == 1 ? 1u : 0u);
        if (c.result == 1) {
            std::vector<uint8_t> expected(static_cast<size_t>(c.length) + 1, 0x16);
            std::copy(c.data, c.data + c.length, expected.begin() + 1);
            EXPECT_EQ(queued.front(), expected);
        }
    }
}

TEST(CommClassSend, QueueKeepsTheNewestThreeWhileTheWriterIsBlocked)
{
    PtyPeer peer;
    auto session = OpenSession(peer.SlavePath());
    ASSERT_EQ(peer.Read(11, 1s).size(), 11u);  // the first request went out; the next is 5 s away

    // Suspended output: the writer waits with its packet in hand.
    const int slave = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcflow(slave, TCOOFF), 0);

    auto packet = [](uint8_t n) { return std::vector<uint8_t>{n, n, n}; };
    ASSERT_EQ(session->SendData(packet(1).data(), 3), 1);
    ASSERT_TRUE(WaitUntil([&] { return session->QueuedPacketsForTest().empty(); }, 1s));
    for (uint8_t n = 2; n <= 6; ++n)
        ASSERT_EQ(session->SendData(packet(n).data(), 3), 1);

    const std::vector<std::vector<uint8_t>> newest = {{0x16, 4, 4, 4}, {0x16, 5, 5, 5}, {0x16, 6, 6, 6}};
    EXPECT_EQ(session->QueuedPacketsForTest(), newest);

    // Resumed: the packet in hand, then the three survivors, in order.
    ASSERT_EQ(tcflow(slave, TCOON), 0);
    const std::vector<uint8_t> line = {0x16, 1, 1, 1, 0x16, 4, 4, 4, 0x16, 5, 5, 5, 0x16, 6, 6, 6};
    EXPECT_EQ(peer.Read(line.size() + 1, 1s), line);
    close(slave);
}

TEST(CommClassUnplug, ClosingTheMasterEndsTheReceiveThread)
{
    PtyPeer peer;
    auto session = OpenSession(peer.SlavePath());
    ASSERT_EQ(peer.Read(11, 1s).size(), 11u);
    peer.CloseMaster();
    EXPECT_TRUE(WaitUntil([&] { return session->RunningThreadsForTest() == 2; }, 1s));
    // Control and send threads carry on; nothing spins or ends the session.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(session->RunningThreadsForTest(), 2);
    EXPECT_FALSE(session->IsStopped());
}

TEST(CommClassLifetime, DestroyingARunningSessionIsPrompt)
{
    struct Case {
        const char* state;
        void (*arrange)(PtyPeer& peer, CommClass& session, int slave);
    };
    const Case cases[] = {
        {"waiting for bytes, control thread pausing",
         [](PtyPeer& peer, CommClass&, int) { ASSERT_EQ(peer.Read(11, 1s).size(), 11u); }},
        {"pausing after a read",
         [](PtyPeer& peer, CommClass&, int) {
             ASSERT_EQ(peer.Read(11, 1s).size(), 11u);
             peer.Write({0x01, 0x02, 0x03});
             std::this_thread::sleep_for(50ms);
         }},
        {"writer blocked",
         [](PtyPeer& peer, CommClass& session, int slave) {
             ASSERT_EQ(peer.Read(11, 1s).size(), 11u);
             ASSERT_EQ(tcflow(slave, TCOOFF), 0);
             const uint8_t packet[] = {1, 2, 3};
             session.SendData(packet, 3);
             std::this_thread::sleep_for(50ms);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        PtyPeer peer;
        auto session = OpenSession(peer.SlavePath());
        const int slave = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        c.arrange(peer, *session, slave);
        ASSERT_EQ(session->RunningThreadsForTest(), 3);

        const Clock::time_point start = Clock::now();
        session.reset();
        EXPECT_LT(Clock::now() - start, 100ms);
        close(slave);
        EXPECT_TRUE(peer.WaitForHangup(200ms));  // the session's descriptor is closed
    }
}

TEST(CommClassLifetime, OpenCloseCyclesLeakNoDescriptors)
{
    PtyPeer peer;
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 200; ++i) {
        CommClass session;
        ASSERT_EQ(session.Open(peer.SlavePath(), 9600), 1);
        if (i % 2 == 0)
            session.Close();  // then destroyed: both ways end the same
        peer.Read(256, 0ms);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(CommClassClock, CurrentTimeIsWallClockMilliseconds)
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_NEAR(static_cast<double>(CommClass::GetCurrentTime_us()), static_cast<double>(now), 1000.0);
}

}  // namespace
