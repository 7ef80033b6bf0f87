// The one rule for where every monitor goes when one of them turns, used by
// every desktop family. A turn swaps a monitor's width and height; without
// moving the others that leaves a gap the pointer cannot cross, or an
// overlap that shows the same picture twice.
#pragma once

#include <QRect>
#include <QSize>
#include <QVector>

#include "display/display_types.h"

// The rectangles after monitor `turned` takes `newSize`. The arrangement is
// kept: monitors that touched side by side still touch side by side, in the
// same order, and those that touched one above the other still do, with
// the edges they had in line (left, right or centre; top, bottom or centre)
// still in line. Nothing overlaps, nothing is left apart, and the top-left
// corner is 0,0. Turning the monitor back gives the first layout again.
// When the arrangement cannot be kept without a gap or an overlap, the
// monitors are laid in one row, left to right in their old order.
QVector<QRect> RelayoutAfterTurn(const QVector<QRect>& rects, int turned, QSize newSize);

// The same for monitors that carry their rotation: the turned one takes
// `rotation` and the size that goes with it; every geometry is the new one.
DisplayMonitorList MonitorsAfterTurn(DisplayMonitorList monitors, int turned, DisplayRotation rotation);

// No overlaps, each monitor touching another along an edge, all connected,
// the top-left corner at 0,0 (what Mutter demands of a layout).
bool IsContiguousLayout(const QVector<QRect>& rects);
