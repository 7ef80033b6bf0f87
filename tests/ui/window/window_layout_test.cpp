/*
 * Tests how the home window lays out its display row, its waiting-sensor row and its title-bar
 * buttons after `relayoutDisplayItems(true)`. Each test first adds displays and sensors through
 * the `HomeWindowTest` fixture, then builds the window with `Window()`, then lays it out, and
 * checks the pixel positions. Icons are 129 pixels wide and touch one another. The row is centred
 * in a 480-pixel panel, which widens only when the row plus a 10-pixel margin on each side no
 * longer fits.
 */
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "window_fixture.h"

namespace {

// Checks that every display icon sits at y 115 with size 129x129, and returns their x positions in
// list order.
std::vector<int> XPositions(const QList<CMyDisplayBmp*>& displays)
{
    std::vector<int> xs;
    for (const CMyDisplayBmp* d : displays) {
        EXPECT_EQ(d->y(), 115);
        EXPECT_EQ(d->size(), QSize(129, 129));
        xs.push_back(d->x());
    }
    return xs;
}

// Checks that each title-bar button's top is 10, and returns the x positions in the order close,
// min, menu.
std::vector<int> ButtonXs(const KVHomeWindow& w)
{
    for (const QPushButton* b : {w.closeButton, w.minButton, w.menuButton})
        EXPECT_EQ(b->geometry().top(), 10);
    return {w.closeButton->x(), w.minButton->x(), w.menuButton->x()};
}

struct RowCase {
    int displays;
    std::vector<int> xs;
    int width;
};

class DisplayRow : public HomeWindowTest, public testing::WithParamInterface<RowCase> {};

TEST_P(DisplayRow, CentresTouchingIconsAndWidensWhenNeeded)
{
    // The buttons are pinned to the right edge, 36 pixels apart, so each one moves with the
    // window's width.
    const RowCase& c = GetParam();
    for (int i = 0; i < c.displays; ++i)
        AddDisplay(QStringLiteral("OUT%1").arg(i));
    KVHomeWindow& w = Window();
    w.relayoutDisplayItems(true);

    EXPECT_EQ(XPositions(w.displayBmpList), c.xs);
    EXPECT_EQ(w.size(), QSize(c.width, 292));
    EXPECT_EQ(ButtonXs(w), (std::vector<int>{c.width - 36, c.width - 72, c.width - 108}));
    // Labels stay where construction put them, however wide the window gets.
    EXPECT_EQ(w.hintLabel->geometry(), QRect(50, 262, 380, 20));
    EXPECT_EQ(w.noSensorLabel->geometry(), QRect(5, 82, 380, 20));
}

// x0 is (480 - 129n) / 2, truncated: one icon gives 175 (from 175.5), two give 111, three give 46.
// Four icons need 516 pixels, which is more than 480, so the window grows to 516 + 20 = 536 and
// the row starts at 10.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayRow,
                         testing::Values(RowCase{1, {175}, 480}, RowCase{2, {111, 240}, 480},
                                         RowCase{3, {46, 175, 304}, 480},
                                         RowCase{4, {10, 139, 268, 397}, 536}));

TEST_F(HomeWindowTest, WindowNeverShrinksBackWhenADisplayGoes)
{
    for (int i = 0; i < 4; ++i)
        AddDisplay(QStringLiteral("OUT%1").arg(i));
    KVHomeWindow& w = Window();
    w.relayoutDisplayItems(true);
    ASSERT_EQ(w.width(), 536);

    // Removing an icon without any other change lets the next layout show whether the width drops
    // back.
    delete w.displayBmpList.takeLast();
    w.relayoutDisplayItems(true);
    EXPECT_EQ(w.size(), QSize(536, 292));
    // Three icons now centre in 536: (536 - 387) / 2 = 74.5, truncated to 74.
    EXPECT_EQ(XPositions(w.displayBmpList), (std::vector<int>{74, 203, 332}));
    EXPECT_EQ(ButtonXs(w), (std::vector<int>{500, 464, 428}));
}

struct WaitingCase {
    int sensors;
    std::vector<int> xs;
};

class WaitingRow : public HomeWindowTest, public testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingRow, UnpairedSensorsTouchAndEndShortOfTheRightEdge)
{
    const WaitingCase& c = GetParam();
    AddDisplay(QStringLiteral("OUT0"));
    std::vector<CMySensorBmp*> sensors;
    for (int i = 0; i < c.sensors; ++i)
        sensors.push_back(AddSensor(100 + i));
    KVHomeWindow& w = Window();
    w.relayoutDisplayItems(true);

    std::vector<int> xs;
    for (CMySensorBmp* s : sensors) {
        EXPECT_EQ(s->y(), 87);
        EXPECT_EQ(s->size(), QSize(60, 74));
        EXPECT_TRUE(s->isVisibleTo(&w));
        xs.push_back(s->x());
    }
    EXPECT_EQ(xs, c.xs);
}

// The test pins the x positions: 410 for one sensor, and 270, 330, 390 for three. Sensors are 60
// wide and touch, so each x is the previous x plus 60.
INSTANTIATE_TEST_SUITE_P(Cases, WaitingRow,
                         testing::Values(WaitingCase{1, {410}}, WaitingCase{3, {270, 330, 390}}));

TEST_F(HomeWindowTest, LinkedSensorSitsOnItsDisplayAndLeavesTheWaitingRow)
{
    // The unlinked sensor is added first, so the test also checks that list order alone does not
    // put it in the waiting row's calculation for two.
    CMySensorBmp* waiting = AddSensor(1);
    CMySensorBmp* linked = AddSensor(2);
    CMyDisplayBmp* display = AddDisplay(QStringLiteral("OUT0"));
    Link(linked, display);
    KVHomeWindow& w = Window();
    w.relayoutDisplayItems(true);

    ASSERT_EQ(display->pos(), QPoint(175, 115));
    // The linked sensor is placed at an offset of (34, 37) from its display's top-left corner.
    EXPECT_EQ(linked->geometry(), QRect(209, 152, 60, 74));
    EXPECT_TRUE(linked->isVisibleTo(&w));
    // Only the unpaired sensor counts for the waiting row.
    EXPECT_EQ(waiting->geometry(), QRect(410, 87, 60, 74));
}

}  // namespace
