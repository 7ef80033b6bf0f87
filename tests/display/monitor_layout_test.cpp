// Where the monitors go when one turns: edge to edge, in their order,
// touching the same neighbours on the same sides, and back to the first
// layout when the monitor turns back.
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include "display/monitor_layout.h"
#include "display/display_rotation.h"

// Readable failures: "1920x1080+0+0" as xrandr writes it.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

using Rects = QVector<QRect>;

// Pairs (a, b, side) where b touches a on a's right ('r') or below it ('b').
QVector<std::tuple<int, int, char>> Touching(const Rects& rects) {
    QVector<std::tuple<int, int, char>> pairs;
    for (int a = 0; a < rects.size(); ++a)
        for (int b = 0; b < rects.size(); ++b) {
            const QRect &p = rects[a], &q = rects[b];
            if (p.x() + p.width() == q.x() && p.y() < q.y() + q.height() && q.y() < p.y() + p.height())
                pairs.push_back({a, b, 'r'});
            if (p.y() + p.height() == q.y() && p.x() < q.x() + q.width() && q.x() < p.x() + p.width())
                pairs.push_back({a, b, 'b'});
        }
    return pairs;
}

DisplayMonitorList Monitors(const Rects& rects) {
    DisplayMonitorList monitors;
    for (const QRect& r : rects) {
        DisplayMonitor m;
        m.geometry = r;
        monitors.push_back(m);
    }
    return monitors;
}

Rects Geometries(const DisplayMonitorList& monitors) {
    Rects rects;
    for (const DisplayMonitor& m : monitors)
        rects.push_back(m.geometry);
    return rects;
}

const QSize kHd(1920, 1080);
QRect At(int x, int y, QSize size = kHd) { return QRect(QPoint(x, y), size); }

// Desks whose arrangement survives any turn of any monitor: every touching
// pair still touches on the same side after each turn (a turned monitor may
// come to touch one more).
const struct Desk {
    const char* what;
    Rects rects;
} kDesks[] = {
    {"row of three", {At(0, 0), At(1920, 0), At(3840, 0)}},
    {"row, bottoms in line", {At(0, 0, {2560, 1440}), At(2560, 360), At(4480, 360)}},
    {"row, centres in line", {At(0, 28, {1280, 1024}), At(1280, 0), At(3200, 28, {1280, 1024})}},
    {"column of three", {At(0, 0), At(0, 1080), At(0, 2160)}},
    {"L: two in a row, one under the first", {At(0, 0), At(1920, 0), At(0, 1080)}},
    {"L: one on top, two in a row under it", {At(0, 0), At(0, 1080), At(1920, 1080)}},
    {"two by two", {At(0, 0), At(1920, 0), At(0, 1080), At(1920, 1080)}},
    {"mixed sizes in a row", {At(0, 0, {1280, 1024}), At(1280, 0, {2560, 1440}), At(3840, 0, {1024, 768})}},
    {"laptop under the middle of a wide one", {At(0, 0, {3440, 1440}), At(800, 1440, {1366, 768})}},
};

const DisplayRotation kTurns[] = {DisplayRotation::Left, DisplayRotation::Inverted, DisplayRotation::Right,
                                  DisplayRotation::Normal};

TEST(MonitorLayout, EveryTurnOfEveryMonitorKeepsTheDeskAndTurningBackRestoresIt) {
    for (const Desk& desk : kDesks) {
        for (int turned = 0; turned < desk.rects.size(); ++turned) {
            SCOPED_TRACE(testing::Message() << desk.what << ", monitor " << turned);
            const auto touching = Touching(desk.rects);
            DisplayMonitorList monitors = Monitors(desk.rects);
            for (DisplayRotation rotation : kTurns) {
                SCOPED_TRACE(int(rotation));
                monitors = MonitorsAfterTurn(monitors, turned, rotation);
                const Rects after = Geometries(monitors);
                EXPECT_TRUE(IsContiguousLayout(after)) << testing::PrintToString(after);
                const auto touchingAfter = Touching(after);
                for (const auto& pair : touching)
                    EXPECT_TRUE(touchingAfter.contains(pair)) << testing::PrintToString(after);
                EXPECT_EQ(after[turned].size(),
                          IsSideways(rotation) ? desk.rects[turned].size().transposed() : desk.rects[turned].size());
            }
            // Back to normal: where it all began (these desks start at 0,0).
            EXPECT_EQ(Geometries(monitors), desk.rects);
            // And straight back from a quarter turn.
            const DisplayMonitorList there = MonitorsAfterTurn(Monitors(desk.rects), turned, DisplayRotation::Right);
            EXPECT_EQ(Geometries(MonitorsAfterTurn(there, turned, DisplayRotation::Normal)), desk.rects);
        }
    }
}

TEST(MonitorLayout, PositionsOfTheTurnedAndTheMovedMonitors) {
    const struct {
        const char* what;
        Rects before;
        int turned;
        Rects after;
    } cases[] = {
        {"first of a row: the others close up", {At(0, 0), At(1920, 0), At(3840, 0)}, 0,
         {At(0, 0, {1080, 1920}), At(1080, 0), At(3000, 0)}},
        {"middle of a row: only the right one moves", {At(0, 0), At(1920, 0), At(3840, 0)}, 1,
         {At(0, 0), At(1920, 0, {1080, 1920}), At(3000, 0)}},
        {"last of a row: nothing else moves", {At(0, 0), At(1920, 0), At(3840, 0)}, 2,
         {At(0, 0), At(1920, 0), At(3840, 0, {1080, 1920})}},
        {"bottoms in line stay in line", {At(0, 0, {1080, 1920}), At(1080, 840)}, 0,
         {At(0, 0), At(1920, 0)}},
        {"top of a column: the lower one moves down", {At(0, 0), At(0, 1080)}, 0,
         {At(0, 0, {1080, 1920}), At(0, 1920)}},
        {"two by two, top-left turned: the grid shears but every edge still meets",
         {At(0, 0), At(1920, 0), At(0, 1080), At(1920, 1080)}, 0,
         {At(0, 0, {1080, 1920}), At(1080, 0), At(0, 1920), At(1920, 1080)}},
        {"a neighbour that touched only what goes is pulled in to touch",
         {QRect(0, 0, 100, 200), QRect(100, 150, 100, 100)}, 0, {QRect(0, 0, 200, 100), QRect(200, 75, 100, 100)}},
        {"only monitor", {At(0, 0)}, 0, {At(0, 0, {1080, 1920})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QVector<QRect> after = RelayoutAfterTurn(c.before, c.turned, c.before[c.turned].size().transposed());
        EXPECT_EQ(after, c.after);
    }
}

TEST(MonitorLayout, ADeskThatCannotKeepEveryEdgeStaysEdgeToEdge) {
    // The third one sits under both others; the first turned to portrait
    // reaches down past the second, so the third cannot touch both.
    const Rects before{At(0, 0, {1000, 500}), At(1000, 0, {1000, 500}), At(500, 500, {1000, 500})};
    const Rects after = RelayoutAfterTurn(before, 0, {500, 1000});
    EXPECT_TRUE(IsContiguousLayout(after)) << testing::PrintToString(after);
}

TEST(MonitorLayout, RecognisesGapsOverlapsAndOffsets) {
    EXPECT_TRUE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(100, 50, 100, 100)}));
    EXPECT_FALSE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(101, 0, 100, 100)}));    // gap
    EXPECT_FALSE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(99, 0, 100, 100)}));     // overlap
    EXPECT_FALSE(IsContiguousLayout({QRect(10, 0, 100, 100)}));                             // offset
    EXPECT_FALSE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(100, 100, 100, 100)}));  // corner only
}

TEST(MonitorLayout, ADeskWithAGapAlreadyIsNotMadeWorse) {
    // Two monitors apart: the turn moves neither into the other.
    const Rects before{At(0, 0), At(2000, 0)};
    const Rects after = RelayoutAfterTurn(before, 0, {1080, 1920});
    EXPECT_FALSE(after[0].intersects(after[1]));
}

}  // namespace
