/*
 * Keeps a Mutter layout whole when one monitor turns. RelayoutAfterTurn shifts the monitors beyond
 * the turned one's old edges by its change in size, moves the result to 0,0, and checks it with
 * IsContiguousLayout, falling back to OneRow when the check fails. Touch and MoveToOrigin serve
 * both steps.
 */
#include "display/mutter_layout.h"

#include <algorithm>
#include <numeric>

namespace {

// QRect's right() and bottom() are the last pixel: edges touch when one's
// right() + 1 is the other's left().
bool Touch(const QRect& a, const QRect& b) {
    // Side by side needs a shared row as well as meeting edges, so monitors that meet only at a
    // corner point do not touch.
    const bool sideBySide = (a.right() + 1 == b.left() || b.right() + 1 == a.left()) &&
                            a.top() <= b.bottom() && b.top() <= a.bottom();
    const bool stacked = (a.bottom() + 1 == b.top() || b.bottom() + 1 == a.top()) &&
                         a.left() <= b.right() && b.left() <= a.right();
    return sideBySide || stacked;
}

void MoveToOrigin(QVector<QRect>& rects) {
    if (rects.isEmpty())
        return;
    int minX = rects.first().x(), minY = rects.first().y();
    for (const QRect& r : rects) {
        minX = std::min(minX, r.x());
        minY = std::min(minY, r.y());
    }
    for (QRect& r : rects)
        r.translate(-minX, -minY);
}

QVector<QRect> OneRow(QVector<QRect> rects) {
    QVector<int> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    // Ties on x go by y, and stable_sort keeps fully equal positions in list order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rects[a].x() != rects[b].x() ? rects[a].x() < rects[b].x() : rects[a].y() < rects[b].y();
    });
    int x = 0;
    for (int i : order) {
        // Each monitor goes to y 0 and starts where the previous one ends, so the row has neither
        // gap nor overlap.
        rects[i].moveTo(x, 0);
        x += rects[i].width();
    }
    return rects;
}

}  // namespace

bool IsContiguousLayout(const QVector<QRect>& rects) {
    if (rects.isEmpty())
        return true;
    int minX = rects.first().x(), minY = rects.first().y();
    for (const QRect& r : rects) {
        minX = std::min(minX, r.x());
        minY = std::min(minY, r.y());
    }
    if (minX != 0 || minY != 0)
        return false;
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return false;
    // Connected through touching edges.
    QVector<bool> reached(rects.size(), false);
    // rects is not empty here, so index 0 exists; the walk starts from it and marks each monitor
    // reached through touching edges.
    QVector<int> pending{0};
    reached[0] = true;
    while (!pending.isEmpty()) {
        const int i = pending.takeLast();
        for (int j = 0; j < rects.size(); ++j)
            if (!reached[j] && Touch(rects[i], rects[j])) {
                reached[j] = true;
                pending.push_back(j);
            }
    }
    return std::all_of(reached.begin(), reached.end(), [](bool r) { return r; });
}

QVector<QRect> RelayoutAfterTurn(QVector<QRect> rects, int turned, QSize newSize) {
    if (turned < 0 || turned >= rects.size())
        return rects;
    const QRect old = rects[turned];
    const int dx = newSize.width() - old.width();
    const int dy = newSize.height() - old.height();
    for (int i = 0; i < rects.size(); ++i) {
        if (i == turned)
            continue;
        // Example: A at 0,0 turns from 1920x1080 to 1080x1920 next to B at 1920,0, so dx is -840
        // and dy is 840. B starts at A's old right edge and moves to 1080,0. Its y of 0 is above
        // A's old bottom, so it stays, and A and B touch along x 1080.
        if (rects[i].x() >= old.x() + old.width())
            rects[i].translate(dx, 0);
        if (rects[i].y() >= old.y() + old.height())
            rects[i].translate(0, dy);
    }
    rects[turned].setSize(newSize);
    MoveToOrigin(rects);
    if (IsContiguousLayout(rects))
        return rects;
    return OneRow(rects);
}
