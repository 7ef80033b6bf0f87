// Direction code and mounting to rotation code, as one table.
#include "ui/cutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::string Word(int rotation) {
    switch (rotation) {
    case 1: return "normal";
    case 2: return "left";
    case 3: return "inverted";
    default: return "right";
    }
}

TEST(AdjustOrientationTest, EveryDirectionSideAndTurn) {
    // Rows: direction 1..4. Columns: back turn 0..3, then front turn 0..3.
    const char* const kWords[4][8] = {
        {"inverted", "right", "normal", "left", "inverted", "left", "normal", "right"},
        {"left", "inverted", "right", "normal", "right", "inverted", "left", "normal"},
        {"right", "normal", "left", "inverted", "left", "normal", "right", "inverted"},
        {"normal", "left", "inverted", "right", "normal", "right", "inverted", "left"},
    };
    for (int direction = 1; direction <= 4; ++direction) {
        for (int column = 0; column < 8; ++column) {
            const int side = column / 4;
            const int turn = column % 4;
            SCOPED_TRACE("direction " + std::to_string(direction) + " side " + std::to_string(side) + " turn " +
                         std::to_string(turn));
            const int code = CUtil::AdjustOrienttationBySensorSettings(direction, side, turn);
            EXPECT_GE(code, 1);
            EXPECT_LE(code, 4);
            EXPECT_EQ(Word(code), kWords[direction - 1][column]);
        }
    }
}

TEST(AdjustOrientationTest, OtherCodesAndOddSettings) {
    struct Case {
        int direction, side, turn, expected;
    };
    const Case cases[] = {
        // Codes of older sensors pass the base step unchanged: "right" at turn 0.
        {5, 0, 0, 5}, {5, 1, 0, 5}, {200, 0, 0, 200},
        // ... and still follow the mounting turn.
        {5, 0, 1, 2}, {6, 0, 2, 4}, {6, 1, 2, 2},
        // Only the low 8 bits are returned.
        {300, 0, 0, 44}, {256, 0, 0, 0},
        // No direction: the turn and one wrap decide.
        {0, 0, 0, 4}, {0, 0, 1, 1}, {0, 0, 3, 3},
        // Side values other than 1 act as the back, turns outside 0..3 as 0.
        {1, 2, 0, 3}, {2, -1, 0, 2}, {2, 7, 0, 2}, {1, 0, 4, 3}, {1, 0, -1, 3}, {4, 1, 9, 1},
        // Negative codes wrap once, then keep their low 8 bits; no overflow at the ends.
        {-1, 0, 0, 3}, {-10, 0, 0, 0xFA}, {INT_MIN, 0, 1, (INT_MIN - 3LL + 4) & 0xFF}, {INT_MAX, 0, 0, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction) + " side " + std::to_string(c.side) + " turn " +
                     std::to_string(c.turn));
        EXPECT_EQ(CUtil::AdjustOrienttationBySensorSettings(c.direction, c.side, c.turn), c.expected);
    }
}

}  // namespace
