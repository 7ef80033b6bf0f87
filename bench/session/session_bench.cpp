// How long destroying a running port session takes, and how long a sensor's
// confirming orientation report takes to reach the owner.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "serial/commclass.h"
#include "tools/sim/simulated_sensor.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Records what the session reports through the sink: a registration flag and the arrival time of
// each orientation notification. One mutex and condition variable guard both, so the benchmark
// thread can block until the session's callbacks have fired.
class TimingSink : public SensorEventSink {
public:
    void reg_Device_Info_Call_Back(int, unsigned int, long long, unsigned char, unsigned char,
                                   unsigned short) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        registered = true;
        changed.notify_all();
    }
    void orientationChangeNotify(long long, int) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The time is taken when the callback runs, under the lock. Latency therefore covers the
        // session's processing but not the waiter's wake-up.
        arrivals.push_back(Clock::now());
        changed.notify_all();
    }
    bool WaitRegistered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns false if no device-information reply arrived within 3 s. Callers treat that as
        // the simulated sensor not registering.
        return changed.wait_for(lock, 3s, [&] { return registered; });
    }
    bool WaitArrivals(size_t count, Clock::time_point* last)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // count is cumulative: DirectionLatencies passes i + 1, so this waits for one more
        // notification than before and reports its time. It gives up after 2 s.
        if (!changed.wait_for(lock, 2s, [&] { return arrivals.size() >= count; }))
            return false;
        *last = arrivals.back();
        return true;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool registered = false;
    std::vector<Clock::time_point> arrivals;
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void PrintFigures(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // Nearest-rank index, rounded half up. With 50 values, q = 0.95 gives 0.95 × 49 + 0.5 = 47.05,
    // so index 47. It needs a non-empty vector, which main checks before printing.
    const auto at = [&](double q) { return ms[static_cast<size_t>(q * static_cast<double>(ms.size() - 1) + 0.5)]; };
    std::printf("%-62s n=%-3zu median %8.3f ms  p95 %8.3f ms  worst %8.3f ms\n", what, ms.size(), at(0.5), at(0.95),
                ms.back());
}

// Each run opens a fresh session, waits for registration, sends one report and then times only the
// destructor. An empty result means some run failed to open or register.
std::vector<double> DestroyTimes(int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        SimulatedSensor sensor;
        TimingSink sink;
        auto session = std::make_unique<CommClass>(&sink);
        if (session->Open(sensor.SlavePath(), 9600) != 1 || !sink.WaitRegistered())
            return {};
        // Land in different spots of the receive thread's read and pause.
        sensor.SendOrientation(0, 768, 768);
        // The delays range from 20 to 419 ms. For example, i = 1 gives 57 ms and i = 11 gives 20 +
        // 407 % 400 = 27 ms, so the destructor meets the receive thread at varied points.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + (i * 37) % 400));
        const Clock::time_point start = Clock::now();
        session.reset();
        times.push_back(Ms(Clock::now() - start));
    }
    return times;
}

// gap: time between the first and the second agreeing report.
std::vector<double> DirectionLatencies(int samples, std::chrono::milliseconds gap)
{
    SimulatedSensor sensor;
    TimingSink sink;
    // One session serves every sample, so arrivals accumulate across the loop and the awaited
    // count grows by one per pair.
    CommClass session(&sink);
    if (session.Open(sensor.SlavePath(), 9600) != 1 || !sink.WaitRegistered())
        return {};
    std::vector<double> latencies;
    for (int i = 0; i < samples; ++i) {
        // Alternate directions so that every pair is a fresh confirmation.
        const int16_t x = (i % 2 == 0) ? 768 : -768;
        // Lets the previous direction settle before the first report of the new pair.
        std::this_thread::sleep_for(400ms);
        sensor.SendOrientation(x, 0, 768);
        std::this_thread::sleep_for(gap);
        // Each pair is expected to yield a single notification, so the clock starts just before
        // the second report, which is the one that confirms.
        const Clock::time_point sent = Clock::now();
        sensor.SendOrientation(x, 0, 768);
        Clock::time_point arrived;
        // On a timeout the samples gathered so far are returned; this is empty if the first pair
        // already failed.
        if (!sink.WaitArrivals(static_cast<size_t>(i) + 1, &arrived))
            return latencies;
        latencies.push_back(Ms(arrived - sent));
    }
    return latencies;
}

}  // namespace

int main()
{
    // The session's line set-up prints on standard output; keep only the figures there.
    const int savedStdout = dup(STDOUT_FILENO);
    // Standard output goes to /dev/null for the measured runs. The fflush before restoring it
    // keeps buffered session output from reaching the real standard output.
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(devNull, STDOUT_FILENO);
    const std::vector<double> destroy = DestroyTimes(50);
    const std::vector<double> idle = DirectionLatencies(24, 400ms);
    const std::vector<double> pausing = DirectionLatencies(24, 100ms);
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    close(devNull);

    // Any empty set means a session failed. Printing percentiles of an empty vector would index
    // out of range.
    if (destroy.empty() || idle.empty() || pausing.empty()) {
        std::fprintf(stderr, "bench_session: the simulated sensor did not register\n");
        return 1;
    }
    PrintFigures("destroy a running, registered session", destroy);
    std::printf("%-62s up to 15000 ms (a read waits up to 15 s, the control pause 5 s)\n",
                "  a plain join without wake-up would take");
    PrintFigures("second agreeing report -> callback, reader idle", idle);
    PrintFigures("second agreeing report -> callback, sent 100 ms after first", pausing);
    std::printf("%-62s bounded by the 300 ms pause after each read\n", "");
    return 0;
}
