#include "input/touch_matrix.h"

#include <cmath>

TouchMatrix IdentityTouchMatrix() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

TouchMatrix TouchMatrixFor(const DisplayMonitor& placed, const QSize& screen)
{
    const QRect& monitor = placed.geometry;
    if (screen.width() <= 0 || screen.height() <= 0 || monitor.isEmpty())
        return IdentityTouchMatrix();

    // The device reports (u, v) in 0..1 across its own panel. Say where that
    // point lands inside the monitor's area as (fx, fy) in 0..1:
    // fx = a*u + b*v + c, fy = d*u + e*v + f.
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    switch (placed.rotation) {
    case DisplayRotation::Normal:
        break;
    case DisplayRotation::Left:  // panel's top edge now at the left
        a = 0; b = -1; c = 1; d = 1; e = 0; f = 0;
        break;
    case DisplayRotation::Inverted:
        a = -1; b = 0; c = 1; d = 0; e = -1; f = 1;
        break;
    case DisplayRotation::Right:  // panel's top edge now at the right
        a = 0; b = 1; c = 0; d = -1; e = 0; f = 1;
        break;
    }
    // A reflection mirrors the picture after it is turned.
    if (placed.reflectX) {
        a = -a; b = -b; c = 1 - c;
    }
    if (placed.reflectY) {
        d = -d; e = -e; f = 1 - f;
    }

    // Then scale the monitor's area into the screen's 0..1 range.
    const double x = double(monitor.x()) / screen.width();
    const double y = double(monitor.y()) / screen.height();
    const double w = double(monitor.width()) / screen.width();
    const double h = double(monitor.height()) / screen.height();
    return {float(w * a), float(w * b), float(x + w * c),
            float(h * d), float(h * e), float(y + h * f),
            0.0f, 0.0f, 1.0f};
}

bool SameTouchMatrix(const TouchMatrix& a, const TouchMatrix& b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return false;
    }
    return true;
}
