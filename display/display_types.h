// What the panel knows about a monitor, and the outcome of asking the
// desktop for something, whichever desktop family answers.
#pragma once

#include <QMetaType>
#include <QRect>
#include <QString>
#include <QVector>

#include "display/display_rotation.h"

// One monitor, the one record of it that the display layer fills and touch
// mapping and the panel read (the panel's icon keeps it in its CDisplayItem).
struct DisplayMonitor {
    QString name;    // the desktop's own output name (DUMMY0, HDMI-A-1, Meta-0…):
                     // the pairing key and the name a turn is addressed to
    QRect geometry;  // position and size on the desktop, in desktop pixels, as turned
    DisplayRotation rotation = DisplayRotation::Normal;
    // Mirrored after the turn (RandR reflections; only X11 reports them).
    bool reflectX = false;
    bool reflectY = false;
};
using DisplayMonitorList = QVector<DisplayMonitor>;

// The outcome of one call to the desktop (a listing, a turn), whichever
// family answers: success, or why not: the tool's exit status and first
// error line, a missing tool, a time-out, a cancel, a failed D-Bus call.
struct DisplayCallResult {
    enum class Kind { Done, ToolMissing, ToolFailed, TimedOut, Cancelled, CallFailed };
    bool ok = true;
    QString failure;  // one line for the log; empty when ok
    Kind kind = Kind::Done;
    QString tool;            // the tool that ran (xrandr, wlr-randr, kscreen-doctor); empty for D-Bus
    int exitStatus = 0;      // ToolFailed: exit code, -1 when it crashed
    QString firstErrorLine;  // ToolFailed: first non-empty line of its standard error

    static DisplayCallResult Success() { return {}; }
    static DisplayCallResult Failure(const QString& why, Kind kind = Kind::CallFailed) {
        DisplayCallResult r;
        r.ok = false;
        r.failure = why;
        r.kind = kind;
        return r;
    }
};

Q_DECLARE_METATYPE(DisplayMonitorList)
Q_DECLARE_METATYPE(DisplayCallResult)
