// Re-laying Mutter's monitors after one turns: side by side, no gap, no
// overlap, starting at 0,0; the same arrangement wherever it still fits.
#include <gtest/gtest.h>

#include "display/mutter_layout.h"

namespace {

// Checks RelayoutAfterTurn against hand-worked layouts, and IsContiguousLayout against simple good
// and bad ones. Each Case gives the rectangles before the turn, the index of the turned monitor,
// its new size and the full expected list after. The loop runs every case through
// RelayoutAfterTurn, compares the whole list exactly, and also requires the result to pass
// IsContiguousLayout.
struct Case {
    const char* what;
    QVector<QRect> before;
    int turned;
    QSize newSize;
    QVector<QRect> after;
};

TEST(MutterLayout, TurningOneMonitorKeepsTheRestAdjacent) {
    // In the first case the middle monitor narrows from 1280 to 720, so the right one moves from x
    // 3200 to 1920 + 720 = 2640. In the fifth case the old left monitor met its neighbour only at
    // rows 150 to 200. The new 100-high shape no longer reaches those rows, so the neighbour is
    // placed at 200,0.
    const Case cases[] = {
        {"middle of a row: the right one follows",
         {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720), QRect(3200, 0, 1024, 768)}, 1, QSize(720, 1280),
         {QRect(0, 0, 1920, 1080), QRect(1920, 0, 720, 1280), QRect(2640, 0, 1024, 768)}},
        {"first of a row, and back",
         {QRect(0, 0, 1080, 1920), QRect(1080, 0, 1280, 720)}, 0, QSize(1920, 1080),
         {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720)}},
        {"top of a column: the lower one moves down",
         {QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080)}, 0, QSize(1080, 1920),
         {QRect(0, 0, 1080, 1920), QRect(0, 1920, 1920, 1080)}},
        {"an L: the bottom-right one follows the turned bottom-left one",
         {QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080), QRect(1920, 1080, 1920, 1080)}, 1,
         QSize(1080, 1920),
         {QRect(0, 0, 1920, 1080), QRect(0, 1080, 1080, 1920), QRect(1080, 1080, 1920, 1080)}},
        {"neighbour touched only the part that goes: one row instead of a gap",
         {QRect(0, 0, 100, 200), QRect(100, 150, 100, 100)}, 0, QSize(200, 100),
         {QRect(0, 0, 200, 100), QRect(200, 0, 100, 100)}},
        {"only monitor", {QRect(0, 0, 1920, 1080)}, 0, QSize(1080, 1920), {QRect(0, 0, 1080, 1920)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVector<QRect> after = RelayoutAfterTurn(c.before, c.turned, c.newSize);
        EXPECT_EQ(after, c.after);
        EXPECT_TRUE(IsContiguousLayout(after));
    }
}

TEST(MutterLayout, RecognisesGapsOverlapsAndOffsets) {
    // Two edges only need to share part of their length to count as touching; here they share 50
    // of 100 rows.
    EXPECT_TRUE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(100, 50, 100, 100)}));
    EXPECT_FALSE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(101, 0, 100, 100)}));  // gap
    EXPECT_FALSE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(99, 0, 100, 100)}));   // overlap
    EXPECT_FALSE(IsContiguousLayout({QRect(10, 0, 100, 100)}));                           // offset
    EXPECT_FALSE(IsContiguousLayout({QRect(0, 0, 100, 100), QRect(100, 100, 100, 100)}));  // corner only
}

}  // namespace
