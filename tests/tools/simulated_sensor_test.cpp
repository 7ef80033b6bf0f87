/*
 * Tests the simulated sensor from the host's side over a pseudo-terminal. The fixture builds a
 * sensor with a known identity, then opens its slave path through PtyHost. Tests write requests,
 * read back an expected number of bytes, and feed them to the real host parser, whose callbacks
 * record the first bytes of device replies and the reported directions. Other tests check
 * concurrent writers, unplugging under a blocked read, and that destroying the sensor is quick and
 * leaks no descriptors.
 */
#include "protocol/packet.h"
#include "protocol/parser.h"
#include "tests/tools/pty_host.h"
#include "tools/sim/simulated_sensor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <future>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Expected byte counts for each packet kind as the host reads them. Read waits until exactly this
// many bytes have arrived.
constexpr size_t kReplySize = 1 + 6 + 12;
constexpr size_t kOrientationSize = 1 + 6 + 6;
constexpr size_t kDirectionSize = 1 + 6 + 4;

// The host's parser, fed one byte per chunk so that every packet counts.
struct HostParser {
    HostParser() : param(NewDataComingProcessParam())
    {
        // userData lets the captureless callbacks find this object again.
        param->userData = this;
        param->orientationCallback = [](void* self, uint8_t d) { static_cast<HostParser*>(self)->directions.push_back(d); };
        param->deviceInfoCallback = [](void* self, uint8_t f) { static_cast<HostParser*>(self)->firstBytes.push_back(f); };
    }
    ~HostParser() { DeleteDataComingProcessParam(param); }
    void Feed(const std::vector<uint8_t>& bytes)
    {
        for (uint8_t b : bytes) {
            // The pointer refers to the loop's local copy, which is valid only during the
            // DataComingProcess call.
            param->data = &b;
            param->dataLength = 1;
            DataComingProcess(param);
        }
    }

    DataComingProcess_Param* param;
    std::vector<uint8_t> directions;
    std::vector<uint8_t> firstBytes;
};

int OpenDescriptors()
{
    int count = 0;
    // The count includes "." and ".." and the directory's own descriptor. Only the before/after
    // difference is meaningful.
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

class SensorOnPty : public ::testing::Test {
protected:
    SensorOnPty()
    {
        identity_.firstByte = 0x21;
        identity_.deviceId = 258;
        identity_.deviceClass = 0x16;
        // The sensor must exist before the host opens its slave path. Members are destroyed in
        // reverse order, so the host's descriptor closes before the sensor goes away.
        sensor_.emplace(identity_);
        host_.emplace(sensor_->SlavePath());
    }

    SensorIdentity identity_;
    std::optional<SimulatedSensor> sensor_;
    std::optional<PtyHost> host_;
    HostParser parser_;
};

TEST_F(SensorOnPty, AnswersEveryDeviceInfoRequestWithAnAcceptedReply)
{
    ASSERT_TRUE(host_->IsOpen());
    ASSERT_TRUE(host_->Write(MakeDeviceInfoRequest()));
    parser_.Feed(host_->Read(kReplySize, 2s));

    // A request arriving in pieces is still one request.
    const auto request = MakeDeviceInfoRequest();
    ASSERT_TRUE(host_->Write({request.begin(), request.begin() + 4}));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(host_->Write({request.begin() + 4, request.end()}));
    parser_.Feed(host_->Read(kReplySize, 2s));

    EXPECT_EQ(sensor_->RequestsSeen(), 2);
    EXPECT_EQ(parser_.firstBytes, (std::vector<uint8_t>{0x21, 0x21}));
    EXPECT_EQ(parser_.param->deviceId, 258u);
    EXPECT_EQ(parser_.param->deviceClass, 0x16);
}

TEST_F(SensorOnPty, OnlyValidDeviceInfoRequestsAreAnswered)
{
    auto corrupted = MakeDeviceInfoRequest();
    // Flipping one bit of one byte must make the sensor count this packet as rejected.
    corrupted[7] ^= 0x01;
    std::vector<uint8_t> ledInfo{kSyncByte};
    uint8_t buf[16];
    int32_t capacity = sizeof buf;
    // capacity is passed in and out. The builder's bytes are preceded by kSyncByte. This request
    // is of another kind, so it gets no reply and, since RejectedPackets stays 1, it is not
    // counted as rejected either.
    const int32_t length = BuildPacketStream_Get_LED_Info_Request(nullptr, buf, &capacity, 1);
    ledInfo.insert(ledInfo.end(), buf, buf + length);

    ASSERT_TRUE(host_->Write(corrupted));
    ASSERT_TRUE(host_->Write(ledInfo));
    // Waiting 300 ms with no byte shows that neither packet was answered.
    EXPECT_TRUE(host_->Read(1, 300ms).empty());
    EXPECT_EQ(sensor_->RequestsSeen(), 0);
    EXPECT_EQ(sensor_->RejectedPackets(), 1);
}

TEST_F(SensorOnPty, SilentOrLateOnRequest)
{
    sensor_->SetAnswering(false);
    ASSERT_TRUE(host_->Write(MakeDeviceInfoRequest()));
    // Confirming arrival first means the silence below comes from SetAnswering(false), not from a
    // request still in transit.
    ASSERT_TRUE(sensor_->WaitForRequests(1, 2s));
    EXPECT_TRUE(host_->Read(1, 300ms).empty());

    sensor_->SetAnswering(true);
    sensor_->SetReplyDelay(400ms);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host_->Write(MakeDeviceInfoRequest()));
    const auto reply = host_->Read(kReplySize, 3s);
    // 390 ms rather than 400 leaves a small margin for clock granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 390ms);
    parser_.Feed(reply);
    EXPECT_EQ(parser_.firstBytes, std::vector<uint8_t>{0x21});
    EXPECT_EQ(sensor_->RepliesSent(), 1);
}

TEST_F(SensorOnPty, RegisteredSensorTurnsAfterTheSecondEqualReport)
{
    ASSERT_TRUE(host_->Write(MakeDeviceInfoRequest()));
    parser_.Feed(host_->Read(kReplySize, 2s));
    ASSERT_EQ(parser_.firstBytes.size(), 1u);

    ASSERT_TRUE(sensor_->SendOrientation(0, -768, 768));
    parser_.Feed(host_->Read(kOrientationSize, 2s));
    // One report alone must not produce a direction. It takes a second, equal report.
    EXPECT_TRUE(parser_.directions.empty());
    ASSERT_TRUE(sensor_->SendOrientation(0, -768, 768));
    parser_.Feed(host_->Read(kOrientationSize, 2s));
    EXPECT_EQ(parser_.directions, std::vector<uint8_t>{1});
}

TEST_F(SensorOnPty, ConcurrentReportsAndRepliesNeverInterleave)
{
    constexpr int kPerThread = 40, kRequests = 5;
    std::atomic<int> failures{0};
    auto reporter = [&] {
        for (int i = 0; i < kPerThread; ++i)
            if (!sensor_->SendDirection(static_cast<uint8_t>(1 + i % 4)))
                ++failures;
    };
    std::thread a(reporter), b(reporter);
    for (int i = 0; i < kRequests; ++i)
        ASSERT_TRUE(host_->Write(MakeDeviceInfoRequest()));
    // 2 × 40 × 11 + 5 × 19 = 975 bytes. If packets from the two threads or the replies were
    // interleaved, the parser's counts would fall short.
    parser_.Feed(host_->Read(2 * kPerThread * kDirectionSize + kRequests * kReplySize, 5s));
    a.join();
    b.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(parser_.directions.size(), static_cast<size_t>(2 * kPerThread));
    EXPECT_EQ(parser_.firstBytes.size(), static_cast<size_t>(kRequests));
}

// Whether the thread sleeps in the kernel other than on a lock: state S in
// /proc, as a thread blocked in read() is (a futex wait would be S too).
bool BlockedInTheKernel(pid_t tid)
{
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream statFile(task + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The state is the field after the last ')' and a space, so a thread name that itself contains
    // ')' does not shift it. In "42 (a) b) S ...", index nameEnd + 2 holds 'S'.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size() || stat[nameEnd + 2] != 'S')
        return false;
    std::ifstream wchanFile(task + "/wchan");
    std::string wchan;
    wchanFile >> wchan;
    return wchan.rfind("futex", 0) != 0;
}

TEST_F(SensorOnPty, UnplugFailsTheHostsBlockedRead)
{
    std::atomic<pid_t> reader{0};
    auto blockedRead = std::async(std::launch::async, [fd = host_->Fd(), &reader] {
        // /proc/self/task is indexed by kernel thread id, which only gettid gives.
        reader = static_cast<pid_t>(::syscall(SYS_gettid));
        uint8_t byte;
        const ssize_t n = ::read(fd, &byte, 1);
        // errno is read right after the failed read, before anything else can change it.
        return n < 0 ? errno : 0;
    });
    // Unplugged only once the read really waits: a read begun after the
    // unplug would see a line already gone.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Checks every 5 ms, for up to 10 s, until the reader is seen sleeping in the kernel.
    while (!(reader != 0 && BlockedInTheKernel(reader)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(reader != 0 && BlockedInTheKernel(reader)) << "the reader never blocked";
    sensor_->Unplug();
    ASSERT_EQ(blockedRead.wait_for(10s), std::future_status::ready);
    // An unplugged pty makes the pending read fail with EIO rather than return EOF.
    EXPECT_EQ(blockedRead.get(), EIO);
    EXPECT_TRUE(sensor_->Unplugged());
    EXPECT_FALSE(sensor_->SendOrientation(0, 768, 768));
    sensor_->Unplug();  // twice is harmless
}

TEST(SimulatedSensor, DestructionIsPromptAndClosesEveryDescriptor)
{
    const int before = OpenDescriptors();
    for (int i = 0; i < 3; ++i) {
        std::optional<SimulatedSensor> sensor;
        sensor.emplace();
        sensor->SetReplyDelay(10s);  // a reply still pending must not hold it up
        PtyHost host(sensor->SlavePath());
        ASSERT_TRUE(host.Write(MakeDeviceInfoRequest()));
        ASSERT_TRUE(sensor->WaitForRequests(1, 2s));
        const auto start = std::chrono::steady_clock::now();
        // Destruction must finish within 500 ms even though a 10 s reply is pending. The host
        // closes later, at the end of the iteration.
        sensor.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    }
    // Three rounds with the same count as at the start mean each sensor and host closed every
    // descriptor it opened.
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
