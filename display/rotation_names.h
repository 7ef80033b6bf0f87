// The names each desktop gives the four rotations. They all count the turn
// counter-clockwise: xrandr "left" = wl_output "90" = kscreen "left" = Mutter 1.
#pragma once

#include <QString>
#include <optional>

#include "display/display_types.h"

// "normal", "left", "inverted", "right" (xrandr and the rotation codes).
QString RotationWord(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromWord(const QString& word);
// Rotation code 1 normal, 2 left, 3 inverted; 4 and any other value right.
DisplayRotation RotationFromCode(int code);

// wl_output / wlr-randr transforms: "normal", "90", "180", "270". The
// flipped ones have no rotation of their own here and give nullopt.
QString WaylandTransformName(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromWaylandTransform(const QString& name);

// kscreen-doctor's words ("none", "left", "inverted", "right") and its JSON
// numbers (1, 2, 4, 8).
QString KScreenRotationWord(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromKScreenNumber(int number);

// Mutter's transform numbers 0 to 3 (4 to 7 are the flipped ones).
unsigned MutterTransform(DisplayRotation rotation);
std::optional<DisplayRotation> RotationFromMutterTransform(unsigned transform);

// Whether the turn swaps the monitor's width and height.
inline bool IsSideways(DisplayRotation rotation) {
    return rotation == DisplayRotation::Left || rotation == DisplayRotation::Right;
}
