/*
 * Maps each DisplayRotation to the words and numbers of xrandr, wl_output, kscreen and Mutter
 * through one table, so every name of a rotation lives in one row. The functions that give a name
 * index the table by the enum value. The functions that read a name scan its four rows and give
 * nullopt when nothing matches. Rotation codes are the exception and go through a switch, and
 * Mutter's numbers are the enum values themselves.
 */
#include "display/rotation_names.h"

#include <array>

namespace {

struct Names {
    DisplayRotation rotation;
    const char* word;
    const char* wayland;
    const char* kscreen;
    int kscreenNumber;
};

// Row i must hold the rotation whose enum value is i: Of indexes by that value, and the Mutter
// functions cast it directly.
constexpr std::array<Names, 4> kNames = {{
    {DisplayRotation::Normal, "normal", "normal", "none", 1},
    {DisplayRotation::Left, "left", "90", "left", 2},
    {DisplayRotation::Inverted, "inverted", "180", "inverted", 4},
    {DisplayRotation::Right, "right", "270", "right", 8},
}};

const Names& Of(DisplayRotation rotation) { return kNames[static_cast<size_t>(rotation)]; }

}  // namespace

QString RotationWord(DisplayRotation rotation) { return QString::fromLatin1(Of(rotation).word); }

std::optional<DisplayRotation> RotationFromWord(const QString& word) {
    for (const Names& n : kNames)
        if (word == QLatin1String(n.word))
            return n.rotation;
    return std::nullopt;
}

DisplayRotation RotationFromCode(int code) {
    switch (code) {
    case 1: return DisplayRotation::Normal;
    case 2: return DisplayRotation::Left;
    case 3: return DisplayRotation::Inverted;
    default: return DisplayRotation::Right;
    }
}

QString WaylandTransformName(DisplayRotation rotation) { return QString::fromLatin1(Of(rotation).wayland); }

std::optional<DisplayRotation> RotationFromWaylandTransform(const QString& name) {
    for (const Names& n : kNames)
        if (name == QLatin1String(n.wayland))
            return n.rotation;
    return std::nullopt;
}

QString KScreenRotationWord(DisplayRotation rotation) { return QString::fromLatin1(Of(rotation).kscreen); }

std::optional<DisplayRotation> RotationFromKScreenNumber(int number) {
    for (const Names& n : kNames)
        if (number == n.kscreenNumber)
            return n.rotation;
    return std::nullopt;
}

unsigned MutterTransform(DisplayRotation rotation) { return static_cast<unsigned>(rotation); }

std::optional<DisplayRotation> RotationFromMutterTransform(unsigned transform) {
    if (transform > 3)
        return std::nullopt;
    return static_cast<DisplayRotation>(transform);
}
