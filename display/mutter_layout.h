// Mutter takes only whole layouts: every logical monitor, side by side
// without gaps or overlaps, the top-left one at 0,0. When one monitor turns
// and its width and height swap, the others are moved to keep that true.
#pragma once

#include <QRect>
#include <QSize>
#include <QVector>

// The rectangles after monitor `turned` takes `newSize`: monitors right of
// its old right edge move by the change in width, those below its old
// bottom edge by the change in height; if that still leaves a gap or an
// overlap, all are laid in one row, left to right in their old order.
// The result starts at 0,0.
QVector<QRect> RelayoutAfterTurn(QVector<QRect> rects, int turned, QSize newSize);

// Whether Mutter would take the layout: no overlaps, each monitor touching
// another along an edge, all connected, the top-left corner at 0,0.
bool IsContiguousLayout(const QVector<QRect>& rects);
