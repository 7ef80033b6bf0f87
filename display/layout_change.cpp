/*
 * Turns one monitor's new rotation on a listed desk into a LayoutChange by running the shared rule
 * MonitorsAfterTurn and keeping only the positions it changed.
 */
#include "display/layout_change.h"

#include "display/monitor_layout.h"

LayoutChange ChangeForTurn(const DisplayMonitorList& monitors, const QString& output, DisplayRotation rotation) {
    LayoutChange change;
    change.output = output;
    change.rotation = rotation;
    int turned = -1;
    // The first monitor with that name is the one turned; the loop stops there.
    for (int i = 0; i < monitors.size() && turned < 0; ++i)
        if (monitors[i].name == output)
            turned = i;
    if (turned < 0)
        return change;
    const DisplayMonitorList after = MonitorsAfterTurn(monitors, turned, rotation);
    // Only top-left corners are compared, so a monitor whose size alone changes adds no move.
    if (after[turned].geometry.topLeft() != monitors[turned].geometry.topLeft())
        change.moves.push_back({output, after[turned].geometry.topLeft()});
    for (int i = 0; i < monitors.size(); ++i)
        if (i != turned && after[i].geometry.topLeft() != monitors[i].geometry.topLeft())
            change.moves.push_back({monitors[i].name, after[i].geometry.topLeft()});
    return change;
}
