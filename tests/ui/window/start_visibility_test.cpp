#include <gtest/gtest.h>

#include "ui/kvhomewindow.h"

namespace {

struct StartCase {
    uint64_t uptimeMs;
    bool autoHide;
    bool trayAvailable;
    bool hidden;
};

class StartVisibility : public testing::TestWithParam<StartCase> {};

TEST_P(StartVisibility, HidesOnlyRightAfterBootWithSettingAndTray)
{
    const StartCase c = GetParam();
    EXPECT_EQ(ShouldStartHidden(c.uptimeMs, c.autoHide, c.trayAvailable), c.hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartVisibility,
    testing::Values(StartCase{0, true, true, true},           // first moment after boot
                    StartCase{19999, true, true, true},       // last millisecond of the window
                    StartCase{20000, true, true, false},      // one past it
                    StartCase{19999, false, true, false},     // setting off
                    StartCase{19999, true, false, false},     // no tray to come back from
                    StartCase{UINT64_MAX, true, true, false}  // long-running machine
                    ));

}  // namespace
