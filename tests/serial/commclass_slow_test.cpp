// The 5-second request rhythm and the 20-second give-up, in real time (about 23 s).
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "pty_peer.h"
#include "recording_sink.h"
#include "serial/commclass.h"
#include "tools/sim/simulated_sensor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(CommClassTimingSlow, SilentDeviceIsAskedEveryFiveSecondsUntilTheSessionGivesUp)
{
    PtyPeer silent;          // bare master: shows each request and the final close
    SimulatedSensor sensor;  // answers the first request
    RecordingSink sink;
    CommClass unanswered;
    CommClass answered(&sink);

    const Clock::time_point start = Clock::now();
    ASSERT_EQ(unanswered.Open(silent.SlavePath(), 9600), 1);
    ASSERT_EQ(answered.Open(sensor.SlavePath(), 9600), 1);
    ASSERT_TRUE(sink.WaitForRegistrations(1, 3s));

    std::vector<double> requestTimes;  // seconds after Open
    while (Clock::now() - start < 21500ms && !unanswered.IsStopped()) {
        if (silent.Read(11, 100ms).size() == 11)
            requestTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double stoppedAt = std::chrono::duration<double>(Clock::now() - start).count();

    ASSERT_GE(requestTimes.size(), 4u);
    ASSERT_LE(requestTimes.size(), 5u);
    EXPECT_LT(requestTimes.front(), 0.5);
    for (size_t i = 1; i < requestTimes.size(); ++i)
        EXPECT_NEAR(requestTimes[i] - requestTimes[i - 1], 5.0, 0.5) << "request " << i;
    EXPECT_TRUE(unanswered.IsStopped());
    EXPECT_EQ(unanswered.LastFailure().step, SerialFailure::Step::NoAnswer);
    EXPECT_FALSE(answered.LastFailure().failed());
    EXPECT_GT(stoppedAt, 19.9);
    EXPECT_LT(stoppedAt, 21.0);
    // All three threads end and the device is let go.
    EXPECT_TRUE(silent.WaitForHangup(500ms));
    EXPECT_EQ(unanswered.RunningThreadsForTest(), 0);

    // The registered session asked once and keeps running past 20 s.
    EXPECT_EQ(sensor.RequestsSeen(), 1);
    EXPECT_FALSE(answered.IsStopped());
    int16_t x, y, z;
    ASSERT_TRUE(DirectionToTriple(3, &x, &y, &z));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(sensor.SendOrientation(x, y, z));
        std::this_thread::sleep_for(400ms);
    }
    ASSERT_TRUE(sink.WaitForDirections(1, 1s));
    EXPECT_EQ(sink.Directions().front(), (Direction{answered.GetDeviceId(), 3}));
}

}  // namespace
