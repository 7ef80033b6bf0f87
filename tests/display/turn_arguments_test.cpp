// One turn, one call: each desktop tool gets the rotation and the new
// position of every monitor that moves.
#include <gtest/gtest.h>

#include "display/kde_display_backend.h"
#include "display/layout_change.h"
#include "display/wlroots_display_backend.h"
#include "display/x11_display_backend.h"

namespace {

// Checks that one turn becomes a single argument list for each desktop family. ChangeForTurn takes
// the current monitors, the name of the output to turn and its new rotation. The resulting
// LayoutChange goes through the X11, wlroots and KDE backends' TurnArguments, and the joined words
// are compared with the expected command. RowOfThree gives DP-1 to DP-3 as 1920x1080 monitors side
// by side, starting at x 0.
DisplayMonitorList RowOfThree() {
    DisplayMonitorList monitors;
    for (int i = 0; i < 3; ++i) {
        DisplayMonitor m;
        m.name = QStringLiteral("DP-%1").arg(i + 1);
        m.geometry = QRect(1920 * i, 0, 1920, 1080);
        monitors.push_back(m);
    }
    return monitors;
}

TEST(TurnArguments, EachFamilyTurnsAndMovesInOneCall) {
    // This is the state after the first case. DP-1 is a 1080x1920 portrait, and the others have
    // closed up at 1080 and 1080 + 1920 = 3000. Turning DP-1 back must return them to 1920 and
    // 3840.
    DisplayMonitorList leftTurned = RowOfThree();
    leftTurned[0].rotation = DisplayRotation::Left;
    leftTurned[0].geometry = QRect(0, 0, 1080, 1920);
    leftTurned[1].geometry.moveLeft(1080);
    leftTurned[2].geometry.moveLeft(3000);
    // Each family names the rotation in its own way. xrandr uses words, wlroots uses degrees (90
    // for left, 270 for right, 180 for inverted), and KDE uses words in which normal is "none".
    const struct {
        const char* what;
        DisplayMonitorList monitors;
        QString output;
        DisplayRotation rotation;
        QString x11, wlroots, kde;
    } cases[] = {
        {"first of three to portrait: the two others close up", RowOfThree(), "DP-1", DisplayRotation::Left,
         "--output DP-1 --rotate left --output DP-2 --pos 1080x0 --output DP-3 --pos 3000x0",
         "--output DP-1 --transform 90 --output DP-2 --pos 1080,0 --output DP-3 --pos 3000,0",
         "output.DP-1.rotation.left output.DP-2.position.1080,0 output.DP-3.position.3000,0"},
        {"and back", leftTurned, "DP-1", DisplayRotation::Normal,
         "--output DP-1 --rotate normal --output DP-2 --pos 1920x0 --output DP-3 --pos 3840x0",
         "--output DP-1 --transform normal --output DP-2 --pos 1920,0 --output DP-3 --pos 3840,0",
         "output.DP-1.rotation.none output.DP-2.position.1920,0 output.DP-3.position.3840,0"},
        {"upside down moves nothing", RowOfThree(), "DP-2", DisplayRotation::Inverted,
         "--output DP-2 --rotate inverted", "--output DP-2 --transform 180", "output.DP-2.rotation.inverted"},
        {"last of three: nothing else moves", RowOfThree(), "DP-3", DisplayRotation::Right,
         "--output DP-3 --rotate right", "--output DP-3 --transform 270", "output.DP-3.rotation.right"},
        {"a monitor the desk does not list: a lone turn", RowOfThree(), "HDMI-1", DisplayRotation::Left,
         "--output HDMI-1 --rotate left", "--output HDMI-1 --transform 90", "output.HDMI-1.rotation.left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An output missing from the list, or a turn that keeps its monitor's width, yields only
        // the turn, with no other moves.
        const LayoutChange change = ChangeForTurn(c.monitors, c.output, c.rotation);
        EXPECT_EQ(X11DisplayBackend::TurnArguments(change).join(' '), c.x11);
        EXPECT_EQ(WlrootsDisplayBackend::TurnArguments(change).join(' '), c.wlroots);
        EXPECT_EQ(KdeDisplayBackend::TurnArguments(change).join(' '), c.kde);
    }
}

TEST(TurnArguments, TheTurnedMonitorMovesToo) {
    // A column: the top one turned back to landscape is centred again over
    // the lower one, so it moves as it turns.
    DisplayMonitorList column;
    DisplayMonitor top, bottom;
    top.name = QStringLiteral("A");
    // x 420 is (1920 - 1080) / 2, which centres the portrait top monitor over the bottom one. Back
    // in landscape it is 1920 wide, so it goes to 0,0 and the bottom monitor rises from y 1920 to
    // 1080.
    top.geometry = QRect(420, 0, 1080, 1920);
    top.rotation = DisplayRotation::Right;
    bottom.name = QStringLiteral("B");
    bottom.geometry = QRect(0, 1920, 1920, 1080);
    column << top << bottom;
    const LayoutChange change = ChangeForTurn(column, QStringLiteral("A"), DisplayRotation::Normal);
    EXPECT_EQ(X11DisplayBackend::TurnArguments(change).join(' '),
              QStringLiteral("--output A --rotate normal --pos 0x0 --output B --pos 0x1080"));
}

}  // namespace
