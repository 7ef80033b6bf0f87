// The "Coordinate Transformation Matrix" that makes an absolute input device
// (touchscreen, pen) cover exactly one monitor of the X screen, following the
// monitor's rotation and reflection.
#pragma once

#include <QRect>
#include <QSize>
#include <array>

// RandR's rotation and reflection bits, as the X server reports them.
enum RandrRotation : int {
    kRandrRotate0 = 1,
    kRandrRotate90 = 2,   // xrandr "left"
    kRandrRotate180 = 4,  // xrandr "inverted"
    kRandrRotate270 = 8,  // xrandr "right"
    kRandrReflectX = 16,
    kRandrReflectY = 32,
};

using TouchMatrix = std::array<float, 9>;  // row-major 3x3

TouchMatrix IdentityTouchMatrix();

// `monitor` is the monitor's rectangle on the screen (already turned, as the
// server reports it), `rotation` its RandR bits, `screen` the whole screen's
// size. An empty screen gives the identity.
TouchMatrix TouchMatrixFor(const QRect& monitor, int rotation, const QSize& screen);

bool SameTouchMatrix(const TouchMatrix& a, const TouchMatrix& b);
