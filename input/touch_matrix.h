// The "Coordinate Transformation Matrix" that makes an absolute input device
// (touchscreen, pen) cover exactly one monitor of the X screen, following the
// monitor's rotation and reflection.
#pragma once

#include <QRect>
#include <QSize>
#include <array>

#include "display/display_types.h"

using TouchMatrix = std::array<float, 9>;  // row-major 3x3

TouchMatrix IdentityTouchMatrix();

// `monitor.geometry` is the monitor's rectangle on the screen (already
// turned, as the server reports it), with its rotation and reflections;
// `screen` is the whole screen's size. An empty screen gives the identity.
TouchMatrix TouchMatrixFor(const DisplayMonitor& monitor, const QSize& screen);

bool SameTouchMatrix(const TouchMatrix& a, const TouchMatrix& b);
