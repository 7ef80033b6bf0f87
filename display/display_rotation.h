// The four turns of a monitor and the name each desktop gives them, from one
// table. They all count the turn counter-clockwise: xrandr "left" =
// wl_output "90" = kscreen "left" = RandR bit 2 = Mutter 1 = rotation code 2.
#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

enum class DisplayRotation { Normal = 0, Left = 1, Inverted = 2, Right = 3 };

// "normal", "left", "inverted", "right" (xrandr and the rotation codes).
QString RotationWord(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromWord(const QString& word);

// Rotation codes: 1 normal, 2 left, 3 inverted; 4 and any other value right.
int RotationCode(DisplayRotation rotation);
DisplayRotation RotationFromCode(int code);

// wl_output / wlr-randr transforms: "normal", "90", "180", "270". The
// flipped ones have no rotation of their own here and give nullopt.
QString WaylandTransformName(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromWaylandTransform(const QString& name);

// kscreen-doctor's words: "none", "left", "inverted", "right".
QString KScreenRotationWord(DisplayRotation rotation);

// RandR's rotation bits 1, 2, 4, 8, which kscreen's JSON uses too. The
// reflection bits beside them (below) are ignored; anything else is nullopt.
int RandrRotationBit(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromRandrBits(int bits);
constexpr int kRandrReflectX = 16;
constexpr int kRandrReflectY = 32;

// Mutter's transform numbers 0 to 3 (4 to 7 are the flipped ones: nullopt).
unsigned MutterTransform(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromMutterTransform(unsigned transform);

// Whether the turn swaps the monitor's width and height.
inline bool IsSideways(DisplayRotation rotation) {
    return rotation == DisplayRotation::Left || rotation == DisplayRotation::Right;
}

Q_DECLARE_METATYPE(DisplayRotation)
