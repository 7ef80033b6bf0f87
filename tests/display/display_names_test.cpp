// One table: each rotation's name in every desktop's vocabulary.
#include <gtest/gtest.h>

#include "display/display_rotation.h"

namespace {

// One rotation as each vocabulary names or numbers it.
struct Row {
    DisplayRotation rotation;
    int code;
    const char* word;
    const char* wayland;
    const char* kscreen;
    int randrBit;  // kscreen's JSON number too
    unsigned mutter;
};

// Every name is checked both ways; RandR's reflect bits added to the rotation bit change nothing
// when reading.
TEST(RotationNames, EveryDesktopCountsTheTurnCounterClockwise) {
    const Row rows[] = {
        {DisplayRotation::Normal, 1, "normal", "normal", "none", 1, 0},
        {DisplayRotation::Left, 2, "left", "90", "left", 2, 1},
        {DisplayRotation::Inverted, 3, "inverted", "180", "inverted", 4, 2},
        {DisplayRotation::Right, 4, "right", "270", "right", 8, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        EXPECT_EQ(RotationFromCode(r.code), r.rotation);
        EXPECT_EQ(RotationCode(r.rotation), r.code);
        EXPECT_EQ(RotationWord(r.rotation), r.word);
        EXPECT_EQ(RotationFromWord(r.word), r.rotation);
        EXPECT_EQ(WaylandTransformName(r.rotation), r.wayland);
        EXPECT_EQ(RotationFromWaylandTransform(r.wayland), r.rotation);
        EXPECT_EQ(KScreenRotationWord(r.rotation), r.kscreen);
        EXPECT_EQ(RandrRotationBit(r.rotation), r.randrBit);
        EXPECT_EQ(RotationFromRandrBits(r.randrBit), r.rotation);
        // Reflection is ignored: only the rotation bit decides.
        EXPECT_EQ(RotationFromRandrBits(r.randrBit | kRandrReflectX | kRandrReflectY), r.rotation);
        EXPECT_EQ(MutterTransform(r.rotation), r.mutter);
        EXPECT_EQ(RotationFromMutterTransform(r.mutter), r.rotation);
    }
}

// Codes outside 1 to 4 read as Right; every other reader refuses what it does not know.
TEST(RotationNames, UnknownNamesAreRefusedAndOddCodesMeanRight) {
    EXPECT_EQ(RotationFromCode(0), DisplayRotation::Right);
    EXPECT_EQ(RotationFromCode(200), DisplayRotation::Right);
    // Words are matched case by case: "Left" is not "left".
    EXPECT_FALSE(RotationFromWord("Left"));
    EXPECT_FALSE(RotationFromWaylandTransform("flipped-90"));
    // 3 holds two rotation bits at once, so no single rotation.
    EXPECT_FALSE(RotationFromRandrBits(3));
    // A reflect bit alone carries no rotation.
    EXPECT_FALSE(RotationFromRandrBits(kRandrReflectX));
    // Mutter transforms past 3 are refused.
    EXPECT_FALSE(RotationFromMutterTransform(5));
}

}  // namespace
