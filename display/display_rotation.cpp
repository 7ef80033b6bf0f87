/*
 * Translates between DisplayRotation and each desktop's naming through one four-row table. Lookups
 * from a rotation index the table by the enum's value. Lookups to a rotation scan the rows with
 * Find and return the first matching row's rotation, or nullopt.
 */
#include "display/display_rotation.h"

#include <array>

namespace {

struct Names {
    DisplayRotation rotation;
    int code;
    const char* word;
    const char* wayland;
    const char* kscreen;
    int randrBit;
    unsigned mutter;
};

// Rows must stay in enum order, because Of indexes by the enum value: Normal (0) is row 0 and
// Right (3) is row 3.
constexpr std::array<Names, 4> kNames = {{
    {DisplayRotation::Normal, 1, "normal", "normal", "none", 1, 0},
    {DisplayRotation::Left, 2, "left", "90", "left", 2, 1},
    {DisplayRotation::Inverted, 3, "inverted", "180", "inverted", 4, 2},
    {DisplayRotation::Right, 4, "right", "270", "right", 8, 3},
}};

const Names& Of(DisplayRotation rotation) { return kNames[static_cast<size_t>(rotation)]; }

template <typename Matches>
std::optional<DisplayRotation> Find(Matches matches) {
    for (const Names& n : kNames)
        if (matches(n))
            return n.rotation;
    return std::nullopt;
}

}  // namespace

QString RotationWord(DisplayRotation rotation) { return QString::fromLatin1(Of(rotation).word); }

std::optional<DisplayRotation> RotationFromWord(const QString& word) {
    return Find([&](const Names& n) { return word == QLatin1String(n.word); });
}

int RotationCode(DisplayRotation rotation) { return Of(rotation).code; }

DisplayRotation RotationFromCode(int code) {
    // Codes that match no row fall back to Right: 4 matches Right's row, and 0 or 7 also give
    // Right.
    return Find([&](const Names& n) { return code == n.code; }).value_or(DisplayRotation::Right);
}

QString WaylandTransformName(DisplayRotation rotation) { return QString::fromLatin1(Of(rotation).wayland); }

std::optional<DisplayRotation> RotationFromWaylandTransform(const QString& name) {
    return Find([&](const Names& n) { return name == QLatin1String(n.wayland); });
}

QString KScreenRotationWord(DisplayRotation rotation) { return QString::fromLatin1(Of(rotation).kscreen); }

int RandrRotationBit(DisplayRotation rotation) { return Of(rotation).randrBit; }

std::optional<DisplayRotation> RotationFromRandrBits(int bits) {
    // Reflection bits are masked off before matching, so 2 | 16 = 18 gives Left. A value such as 3
    // matches no row and gives nullopt.
    const int turn = bits & ~(kRandrReflectX | kRandrReflectY);
    return Find([&](const Names& n) { return turn == n.randrBit; });
}

unsigned MutterTransform(DisplayRotation rotation) { return Of(rotation).mutter; }

std::optional<DisplayRotation> RotationFromMutterTransform(unsigned transform) {
    return Find([&](const Names& n) { return transform == n.mutter; });
}
