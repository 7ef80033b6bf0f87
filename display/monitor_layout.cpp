#include "display/monitor_layout.h"

#include <algorithm>
#include <numeric>

#include "display/display_rotation.h"

namespace {

// One axis of the desk: 0 across (x, width), 1 down (y, height). Ranges are
// half open, [start, start + length).
int Start(const QRect& r, int axis) { return axis == 0 ? r.x() : r.y(); }
int Length(const QRect& r, int axis) { return axis == 0 ? r.width() : r.height(); }
int Length(const QSize& s, int axis) { return axis == 0 ? s.width() : s.height(); }
int End(const QRect& r, int axis) { return Start(r, axis) + Length(r, axis); }

int Overlap(const QRect& a, const QRect& b, int axis) {
    return std::min(End(a, axis), End(b, axis)) - std::max(Start(a, axis), Start(b, axis));
}

// a's far edge meets b's near edge along `axis`, and they share a stretch
// of the other axis: b follows a along `axis`.
bool Follows(const QRect& a, const QRect& b, int axis) {
    return End(a, axis) == Start(b, axis) && Overlap(a, b, 1 - axis) > 0;
}

bool Touch(const QRect& a, const QRect& b) {
    return Follows(a, b, 0) || Follows(b, a, 0) || Follows(a, b, 1) || Follows(b, a, 1);
}

int ComponentCount(const QVector<QRect>& rects) {
    QVector<int> component(rects.size(), -1);
    int count = 0;
    for (int first = 0; first < rects.size(); ++first) {
        if (component[first] >= 0)
            continue;
        QVector<int> pending{first};
        component[first] = count;
        while (!pending.isEmpty()) {
            const int i = pending.takeLast();
            for (int j = 0; j < rects.size(); ++j)
                if (component[j] < 0 && Touch(rects[i], rects[j])) {
                    component[j] = count;
                    pending.push_back(j);
                }
        }
        ++count;
    }
    return count;
}

int OverlapCount(const QVector<QRect>& rects) {
    int count = 0;
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                ++count;
    return count;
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

// Where `m` starts along `axis` to stay in line with neighbour `o` across
// the edge they share on the other axis: the edges that were in line stay
// in line (start, end, centre, in that order of preference); otherwise the
// offset stays, pulled in only as far as it takes for the two to share a
// quarter of the shorter one (or what they shared before, if less), so a
// turn back finds the same offset again wherever it can.
int AlignedStart(const QRect& oldO, int newStartO, int newLengthO, const QRect& oldM, int newLengthM, int axis) {
    if (Start(oldM, axis) == Start(oldO, axis))
        return newStartO;
    if (End(oldM, axis) == End(oldO, axis))
        return newStartO + newLengthO - newLengthM;
    if (2 * Start(oldM, axis) + Length(oldM, axis) == 2 * Start(oldO, axis) + Length(oldO, axis))
        return newStartO + (newLengthO - newLengthM) / 2;
    const int keep = std::max(1, std::min(Overlap(oldO, oldM, axis), std::min(newLengthO, newLengthM) / 4));
    const int start = newStartO + Start(oldM, axis) - Start(oldO, axis);
    return std::clamp(start, newStartO - newLengthM + keep, newStartO + newLengthO - keep);
}

// New starts along `axis`. A monitor that follows others along the axis
// starts where the farthest of them now ends; one that follows none keeps
// in line with its first neighbour across the other axis. Monitors are
// visited from the near side, and again until nothing moves, as a monitor
// may line up with one visited after it.
QVector<int> StartsAlong(const QVector<QRect>& old, const QVector<QSize>& sizes, int axis) {
    const int n = old.size();
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (Start(old[a], axis) != Start(old[b], axis))
            return Start(old[a], axis) < Start(old[b], axis);
        return Start(old[a], 1 - axis) < Start(old[b], 1 - axis);
    });
    QVector<QVector<int>> before(n), across(n);  // across: in visiting order
    for (int a : order)
        for (int b : order) {
            if (Follows(old[a], old[b], axis))
                before[b].push_back(a);
            if (Follows(old[a], old[b], 1 - axis) || Follows(old[b], old[a], 1 - axis))
                across[b].push_back(a);
        }

    QVector<int> starts(n);
    for (int i = 0; i < n; ++i)
        starts[i] = Start(old[i], axis);
    for (int pass = 0; pass <= n; ++pass) {
        bool moved = false;
        for (int m : order) {
            int start = starts[m];
            if (!before[m].isEmpty()) {
                start = starts[before[m].first()] + Length(sizes[before[m].first()], axis);
                for (int a : before[m])
                    start = std::max(start, starts[a] + Length(sizes[a], axis));
            } else if (!across[m].isEmpty()) {
                const int o = across[m].first();
                start = AlignedStart(old[o], starts[o], Length(sizes[o], axis), old[m], Length(sizes[m], axis), axis);
            }
            moved = moved || start != starts[m];
            starts[m] = start;
        }
        if (!moved)
            break;
    }
    return starts;
}

QVector<QRect> OneRow(QVector<QRect> rects) {
    QVector<int> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rects[a].x() != rects[b].x() ? rects[a].x() < rects[b].x() : rects[a].y() < rects[b].y();
    });
    int x = 0;
    for (int i : order) {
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
    return minX == 0 && minY == 0 && OverlapCount(rects) == 0 && ComponentCount(rects) == 1;
}

QVector<QRect> RelayoutAfterTurn(const QVector<QRect>& rects, int turned, QSize newSize) {
    if (turned < 0 || turned >= rects.size() || newSize.isEmpty())
        return rects;
    QVector<QSize> sizes;
    for (const QRect& r : rects)
        sizes.push_back(r.size());
    sizes[turned] = newSize;
    const QVector<int> xs = StartsAlong(rects, sizes, 0);
    const QVector<int> ys = StartsAlong(rects, sizes, 1);
    QVector<QRect> after;
    for (int i = 0; i < rects.size(); ++i)
        after.push_back(QRect(QPoint(xs[i], ys[i]), sizes[i]));
    MoveToOrigin(after);
    // A desk that already had gaps or overlaps is not mended here, only
    // kept from getting worse.
    if (OverlapCount(after) <= OverlapCount(rects) && ComponentCount(after) <= ComponentCount(rects))
        return after;
    after = rects;
    after[turned].setSize(newSize);
    return OneRow(after);
}

DisplayMonitorList MonitorsAfterTurn(DisplayMonitorList monitors, int turned, DisplayRotation rotation) {
    if (turned < 0 || turned >= monitors.size())
        return monitors;
    QVector<QRect> rects;
    for (const DisplayMonitor& m : monitors)
        rects.push_back(m.geometry);
    QSize size = monitors[turned].geometry.size();
    if (IsSideways(monitors[turned].rotation) != IsSideways(rotation))
        size.transpose();
    rects = RelayoutAfterTurn(rects, turned, size);
    for (int i = 0; i < monitors.size(); ++i)
        monitors[i].geometry = rects[i];
    monitors[turned].rotation = rotation;
    return monitors;
}
