// What the panel knows about a monitor, and the outcome of asking the
// desktop for something, whichever desktop family answers.
#pragma once

#include <QMetaType>
#include <QRect>
#include <QString>
#include <QVector>

// The four turns of a monitor, counter-clockwise like the Wayland transforms:
// Left is xrandr "left", wl_output "90", kscreen "left" and Mutter 1.
enum class DisplayRotation { Normal = 0, Left = 1, Inverted = 2, Right = 3 };

struct DisplayMonitor {
    QString name;             // the desktop's own output name (DUMMY0, HDMI-A-1, Meta-0…)
    QRect geometry;           // position and size on the desktop, in desktop pixels
    DisplayRotation rotation = DisplayRotation::Normal;
};
using DisplayMonitorList = QVector<DisplayMonitor>;

// Success, or why not: the tool's exit status and first error line, a
// missing tool, a time-out, an unanswered D-Bus call.
struct DisplayCallResult {
    bool ok = true;
    QString failure;  // one line for the panel and the log; empty when ok

    static DisplayCallResult Success() { return {}; }
    static DisplayCallResult Failure(const QString& why) { return {false, why}; }
};

Q_DECLARE_METATYPE(DisplayMonitorList)
Q_DECLARE_METATYPE(DisplayCallResult)
