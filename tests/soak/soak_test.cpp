// Long use in one process: a sensor plugged and unplugged hundreds of times
// while other sensors send thousands of orientation reports, with the real
// window, port sessions, pseudo-terminals and X server. Afterwards the
// process holds the descriptors, threads and memory it held before, and
// every report that should have turned a monitor ran xrandr, and no other did.
//
// KVZELMO_SOAK=full runs the long sizes (500 plug cycles, 10,000 reports);
// otherwise a short run that fits into every test run.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "e2e_util.h"
#include "process_figures.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVZELMO_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVZELMO_SOAK_SANITIZED 1
#endif
#endif

namespace {

using kvtest::E2eWindow;
using kvtest::ProcessFigures;
using kvtest::RecordingXrandr;
using kvtest::SensorPort;

struct SoakSizes {
    int plugCycles;
    int reports;
    int sensors;  // reporting in parallel, half of them older ones
};

SoakSizes SizesFromEnvironment() {
    if (qgetenv("KVZELMO_SOAK") == "full")
        return {500, 10000, 16};
    return {20, 200, 8};
}

// Resident memory may end this much above the warmed-up start: glibc keeps
// some freed chunks in the receive threads' arenas (malloc_trim returns most
// of them) and Qt keeps its font, glyph and pixmap caches; the full run ends
// some 0.3 MB up. In the full run this catches a leak of about 200 bytes per
// report or 4 kB per plug cycle (a lost icon, session or pty buffer);
// smaller ones are LeakSanitizer's to find, in the sanitizer builds.
constexpr long kResidentToleranceKb = 2 * 1024;

// A session that takes longer than this to read one report has lost it.
constexpr qint64 kReportTimeoutMs = 20000;

// Between the two reports of a pair. The session pauses 300 ms after each
// read, and after the read that turned the monitor it first runs xrandr;
// this leaves the recording script ~250 ms for that.
constexpr qint64 kPairGapMs = 550;

constexpr uint64_t kPlugId = 0x00112233445566;

uint64_t ReporterId(int index) {
    // Every byte below 10 with a distinct leading one: the decimal texts of
    // the identifiers differ, so each has its own icon.
    return 0x01000000000000ull * static_cast<uint64_t>(1 + index % 9) + 0x010000000000ull * (index / 9) +
           0x0102030405ull;
}

// Drives one sensor's reports from the GUI thread's event loop. A session
// dispatches only the first packet of each read, so a report goes out only
// once the one before it has been read:
// - an older sensor (protocol 1) passes every direction on, so each of its
//   reports turns its monitor;
// - a newer sensor confirms a direction on the second agreeing reading, so
//   it reports in pairs and the second of a pair turns the monitor.
// Directions cycle 1, 2, 3, 4 so that each turn differs from the last. Only
// a sensor paired with a monitor turns one.
class Reporter {
public:
    Reporter(std::unique_ptr<SensorPort> port, bool older, bool paired, int quota)
        : port_(std::move(port)), older_(older), paired_(paired), quota_(quota) {}

    SensorPort& Port() { return *port_; }
    bool Done() const { return sent_ >= quota_ && !waiting_; }
    int ExpectedTurns() const { return !paired_ ? 0 : older_ ? quota_ : quota_ / 2; }

    // False, with the reason, when a report was not taken up in time.
    bool Step(QString* stall) {
        if (waiting_) {
            const int unread = port_->sensor.UnreadByHost();
            if (unread != 0) {
                if (unread < 0 || clock_.elapsed() > kReportTimeoutMs) {
                    *stall = QString("%1: report %2 (direction %3) not read within %4 ms")
                                 .arg(port_->path).arg(sent_).arg(direction_).arg(kReportTimeoutMs);
                    return false;
                }
                return true;
            }
            if (pairPending_) {
                pairPending_ = false;
                return Send(stall);
            }
            waiting_ = false;
            return true;
        }
        if (sent_ >= quota_)
            return true;
        direction_ = direction_ % 4 + 1;
        waiting_ = true;
        pairPending_ = !older_;
        return Send(stall);
    }

private:
    bool Send(QString* stall) {
        bool ok = false;
        if (older_) {
            ok = port_->sensor.SendDirection(static_cast<uint8_t>(direction_));
        } else {
            int16_t x = 0, y = 0, z = 0;
            DirectionToTriple(static_cast<uint8_t>(direction_), &x, &y, &z);
            ok = port_->sensor.SendOrientation(x, y, z);
        }
        ++sent_;
        clock_.start();
        if (!ok)
            *stall = QString("%1: report %2 could not be written").arg(port_->path).arg(sent_);
        return ok;
    }

    std::unique_ptr<SensorPort> port_;
    const bool older_;
    const bool paired_;
    const int quota_;
    int sent_ = 0;
    int direction_ = 0;
    bool waiting_ = false;
    bool pairPending_ = false;  // newer sensor: the second of the pair is due
    QElapsedTimer clock_;
};

// Half the sensors are older ones. A newer sensor sends whole pairs, so its
// share is even; the older ones take up the rest.
std::vector<int> Quotas(const SoakSizes& sizes) {
    std::vector<int> quotas(static_cast<size_t>(sizes.sensors));
    const int share = sizes.reports / sizes.sensors;
    int left = sizes.reports;
    int olderCount = 0;
    for (int i = 0; i < sizes.sensors; ++i) {
        if (i % 2 == 1) {
            quotas[static_cast<size_t>(i)] = share / 2 * 2;
            left -= quotas[static_cast<size_t>(i)];
        } else {
            ++olderCount;
        }
    }
    for (int i = 0, k = 0; i < sizes.sensors; i += 2, ++k)
        quotas[static_cast<size_t>(i)] = left / olderCount + (k < left % olderCount ? 1 : 0);
    return quotas;
}

void Unplug(E2eWindow& w, SensorPort& port) {
    port.sensor.Unplug();
    w.Unlist(port);
    w.window->comPortCheck();
    QElapsedTimer clock;
    clock.start();
    while (w.Icon(port) && clock.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_EQ(w.Icon(port), nullptr) << port.path.toStdString() << ": icon stayed after unplugging";
}

// One soak: plugs the reporting sensors, then runs the plug cycles while the
// reports flow, waits for the last report and unplugs everything. Returns
// the number of xrandr runs the reports must have caused.
int RunSoak(E2eWindow& w, const SoakSizes& sizes) {
    const std::vector<int> quotas = Quotas(sizes);
    QSet<QString> idStrings{SensorIdString(static_cast<int64_t>(kPlugId))};
    for (int i = 0; i < sizes.sensors; ++i)
        idStrings.insert(SensorIdString(static_cast<int64_t>(ReporterId(i))));
    if (idStrings.size() != sizes.sensors + 1) {
        ADD_FAILURE() << "two soak sensors share an identifier text";
        return 0;
    }
    // The first reporter keeps the one monitor; every other sensor is paired
    // with a monitor that is not there, so that none of them takes it over
    // (and turns it) when another goes.
    kvtest::SetIniValue("sensorMap_" + SensorIdString(static_cast<int64_t>(kPlugId)), "elsewhere");
    for (int i = 1; i < sizes.sensors; ++i)
        kvtest::SetIniValue("sensorMap_" + SensorIdString(static_cast<int64_t>(ReporterId(i))), "elsewhere");
    std::vector<std::unique_ptr<Reporter>> reporters;
    for (int i = 0; i < sizes.sensors; ++i) {
        auto port = std::make_unique<SensorPort>(ReporterId(i));
        EXPECT_TRUE(port->Linked()) << port->path.toStdString();
        const bool older = i % 2 == 0;
        if (older) {
            SensorIdentity identity = port->sensor.Identity();
            identity.protocolVersion = 1;
            port->sensor.SetIdentity(identity);
        }
        if (!w.Plug(*port)) {
            ADD_FAILURE() << port->path.toStdString() << ": reporting sensor not registered";
            return 0;
        }
        reporters.push_back(std::make_unique<Reporter>(std::move(port), older, i == 0, quotas[static_cast<size_t>(i)]));
    }

    QString stall;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        for (auto& reporter : reporters) {
            if (stall.isEmpty() && !reporter->Step(&stall))
                ticker.stop();
        }
    });
    ticker.start(5);

    for (int cycle = 0; cycle < sizes.plugCycles && stall.isEmpty(); ++cycle) {
        SensorPort port(kPlugId);
        if (!port.Linked() || !w.Plug(port)) {
            ADD_FAILURE() << "plug cycle " << cycle << ": no icon";
            break;
        }
        Unplug(w, port);
        if (testing::Test::HasFailure())
            break;
    }

    auto allDone = [&] {
        for (const auto& reporter : reporters)
            if (!reporter->Done())
                return false;
        return true;
    };
    while (stall.isEmpty() && !allDone())
        QTest::qWait(20);
    ticker.stop();
    EXPECT_TRUE(stall.isEmpty()) << stall.toStdString();

    int expectedTurns = 0;
    for (auto& reporter : reporters) {
        expectedTurns += reporter->ExpectedTurns();
        Unplug(w, reporter->Port());
    }
    reporters.clear();
    return expectedTurns;
}

// Lets the retired sessions' threads end (until the thread count is down
// to the target or has not changed for a second), then returns the
// allocator arenas' free memory to the system so that resident figures compare.
ProcessFigures SettledFigures(int threadTarget) {
    QElapsedTimer clock;
    clock.start();
    int threads = kvtest::CurrentProcessFigures().threads;
    qint64 changedAt = 0;
    while (threads > threadTarget && clock.elapsed() - changedAt < 1000 && clock.elapsed() < 15000) {
        QTest::qWait(100);
        const int now = kvtest::CurrentProcessFigures().threads;
        if (now != threads)
            changedAt = clock.elapsed();
        threads = now;
    }
    QTest::qWait(300);
    malloc_trim(0);
    return kvtest::CurrentProcessFigures();
}

bool WaitForRuns(const RecordingXrandr& xrandr, int count, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (xrandr.Runs().size() < count && clock.elapsed() < timeoutMs)
        QTest::qWait(50);
    QTest::qWait(300);  // and no more follow
    return xrandr.Runs().size() == count;
}

void Report(const char* what, const ProcessFigures& f) {
    std::printf("[ soak     ] %-8s descriptors %d, threads %d, VmRSS %ld kB\n", what, f.descriptors, f.threads,
                f.residentKb);
}

TEST(SoakTest, PlugCyclesAndReportsLeaveTheProcessAsItWas) {
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
    const SoakSizes sizes = SizesFromEnvironment();
    std::printf("[ soak     ] %d plug cycles, %d reports from %d sensors\n", sizes.plugCycles, sizes.reports,
                sizes.sensors);

    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir(), [] { kvtest::SetIniValue("autoHiddenAfterAutoRun", false); });
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));

    // Warm-up with one of everything, so that what is made once and kept
    // (thread-local event dispatchers, allocator arenas, font and pixmap
    // caches) exists before the starting figures are taken.
    const ProcessFigures beforeWarmUp = kvtest::CurrentProcessFigures();
    const int warmUpTurns = RunSoak(w, {2, 8, 2});
    ASSERT_FALSE(testing::Test::HasFailure());
    const ProcessFigures start = SettledFigures(beforeWarmUp.threads);
    const QStringList startDescriptors = kvtest::OpenDescriptorTargets();
    const QStringList startThreads = kvtest::ThreadNames();
    ASSERT_TRUE(WaitForRuns(xrandr, warmUpTurns, 10000)) << xrandr.Runs().size() << " runs in the warm-up";
    Report("start", start);

    QElapsedTimer wall;
    wall.start();
    const int expectedTurns = RunSoak(w, sizes);
    const qint64 soakMs = wall.elapsed();
    ASSERT_FALSE(testing::Test::HasFailure());

    const ProcessFigures end = SettledFigures(start.threads);
    Report("end", end);
    std::printf("[ soak     ] wall time %.1f s, %d xrandr runs expected\n", soakMs / 1000.0, expectedTurns);

    // Fewer than at the start is fine: Qt's pooled worker threads, with an
    // eventfd each, end after 30 s without work.
    EXPECT_LE(end.descriptors, start.descriptors)
        << "before:\n" << startDescriptors.join('\n').toStdString()
        << "\nafter:\n" << kvtest::OpenDescriptorTargets().join('\n').toStdString();
    EXPECT_LE(end.threads, start.threads)
        << "before:\n" << startThreads.join('\n').toStdString()
        << "\nafter:\n" << kvtest::ThreadNames().join('\n').toStdString();
#ifndef KVZELMO_SOAK_SANITIZED
    // Sanitizer builds keep freed memory in quarantine and shadow; there
    // LeakSanitizer speaks for the memory. Where the figure cannot mean
    // anything (an emulator's own memory grows with every thread), the
    // environment says why it is left out.
    const QByteArray noMemoryCheck = qgetenv("KVZELMO_SOAK_NO_MEMORY_CHECK");
    if (!noMemoryCheck.isEmpty())
        std::printf("[ soak     ] resident memory not compared: %s\n", noMemoryCheck.constData());
    else
        EXPECT_LE(end.residentKb, start.residentKb + kResidentToleranceKb);
#endif

    // Every turn ran xrandr once, and nothing else did.
    EXPECT_TRUE(WaitForRuns(xrandr, warmUpTurns + expectedTurns, 30000));
    const QStringList runs = xrandr.Runs().mid(warmUpTurns);
    EXPECT_EQ(runs.size(), expectedTurns);
    const QRegularExpression wellFormed("^\\[--output\\]\\[screen\\]\\[--rotate\\]\\[(normal|left|inverted|right)\\]$");
    for (const QString& run : runs)
        ASSERT_TRUE(wellFormed.match(run).hasMatch()) << run.toStdString();
}

}  // namespace
