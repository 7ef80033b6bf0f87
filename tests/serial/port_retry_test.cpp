// When a port whose session could not do its work may be opened again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/port_retry.h"

namespace {

// Times in these tests are milliseconds, so one second is 1000.
constexpr int64_t kSecond = 1000;

struct Event {
    int64_t at;  // ms
    PortOutcome outcome;
};
struct Probe {
    int64_t at;
    bool mayOpen;
};
// The events are noted in order on one port, and only then is each probe asked at its own time.
struct RetryCase {
    const char* name;
    std::vector<Event> events;
    std::vector<Probe> probes;  // asked after all events
};

// Google Test finds this overload and prints only the case name when a parameterised case fails.
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class RetryBook : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryBook, AnswersWhetherThePortMayBeOpened)
{
    PortRetryBook book;
    for (const Event& e : GetParam().events)
        book.Note("/dev/ttyUSB0", e.outcome, e.at);
    for (const Probe& p : GetParam().probes)
        EXPECT_EQ(book.MayOpen("/dev/ttyUSB0", p.at), p.mayOpen) << "at " << p.at << " ms";
    // Pauses are kept per port path: ttyUSB1 never had an outcome noted, so even at time 0 it may
    // open.
    EXPECT_TRUE(book.MayOpen("/dev/ttyUSB1", 0)) << "another port is never held back";
}

// Short alias so the case tables read in seconds, e.g. 35 * s is 35000 ms.
const int64_t s = kSecond;
// Traced from the cases: a first silence at 0 blocks until 10000 ms. A second one at 35 s waits 20
// s, so 54999 is refused and 55000 allowed. After Registered at 80 s, a silence at 90 s waits only
// 10 s again (open at 100 s). Vanished clears the pause at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryBook,
    testing::Values(
        RetryCase{"NewPort", {}, {{0, true}}},
        RetryCase{"OpenFailureRetriedAtTheNextScan", {{0, PortOutcome::OpenFailed}}, {{0, true}, {2 * s, true}}},
        RetryCase{"IoErrorRetriedAtTheNextScan",
                  {{0, PortOutcome::Opened}, {5 * s, PortOutcome::ReceiveEnded}},
                  {{5 * s, true}}},
        RetryCase{"SilenceWaitsTenSeconds",
                  {{0, PortOutcome::Silent}},
                  {{2 * s, false}, {9999, false}, {10 * s, true}}},
        RetryCase{"SecondSilenceWaitsTwenty",
                  {{0, PortOutcome::Silent}, {35 * s, PortOutcome::Silent}},
                  {{54999 + 0, false}, {55 * s, true}}},
        RetryCase{"RegistrationResetsThePause",
                  {{0, PortOutcome::Silent},
                   {35 * s, PortOutcome::Silent},
                   {80 * s, PortOutcome::Registered},
                   {90 * s, PortOutcome::Silent}},
                  {{99 * s, false}, {100 * s, true}}},
        RetryCase{"UnplugForgetsThePause",
                  {{0, PortOutcome::Silent}, {3 * s, PortOutcome::Vanished}},
                  {{3 * s, true}}},
        // Grown to 40 s before the unplug; after the replug a silence waits 10 s again.
        RetryCase{"ReplugStartsWithTheFirstPause",
                  {{0, PortOutcome::Silent},
                   {35 * s, PortOutcome::Silent},
                   {60 * s, PortOutcome::Vanished},
                   {62 * s, PortOutcome::Opened},
                   {90 * s, PortOutcome::Silent}},
                  {{99 * s, false}, {100 * s, true}}}),
    [](const testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

// NextSilentPause is asked before each silence is noted, so it reports the pause that silence will
// impose.
TEST(RetryBookPause, DoublesFromTenSecondsToAtMostFiveMinutes)
{
    PortRetryBook book;
    std::vector<int64_t> pauses;
    int64_t now = 0;
    for (int i = 0; i < 8; ++i) {
        pauses.push_back(book.NextSilentPause("p"));
        book.Note("p", PortOutcome::Silent, now);
        // Each next silence is placed 25 s after the previous pause ended, as in the cases above.
        // The pauses double 10, 20, 40, 80, 160 s; 320 would exceed 300 s, so from there they stay
        // at 300 s.
        now += pauses.back() + 25 * kSecond;
    }
    EXPECT_EQ(pauses, (std::vector<int64_t>{10 * s, 20 * s, 40 * s, 80 * s, 160 * s, 300 * s, 300 * s, 300 * s}));
}

}  // namespace
