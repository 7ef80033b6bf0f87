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

// Which physical monitor it is, as its EDID tells: maker (PNP id such as
// "GSM", or the desktop's maker name), model (the product name, or the
// product code as "0x5b09"), serial (the serial text, or the number as
// "0x0001e240"). Empty where the desktop does not say.
struct MonitorIdentity {
    QString make;
    QString model;
    QString serial;
    bool isEmpty() const { return make.isEmpty() && model.isEmpty() && serial.isEmpty(); }
    bool operator==(const MonitorIdentity& o) const {
        return make == o.make && model == o.model && serial == o.serial;
    }
    bool operator!=(const MonitorIdentity& o) const { return !(*this == o); }
};

struct DisplayMonitor {
    QString name;             // the desktop's own output name (DUMMY0, HDMI-A-1, Meta-0…)
    QRect geometry;           // position and size on the desktop, in desktop pixels
    DisplayRotation rotation = DisplayRotation::Normal;
    MonitorIdentity identity;
};
using DisplayMonitorList = QVector<DisplayMonitor>;

// Success, or why not: the tool's exit status and first error line, a
// missing tool, a time-out, an unanswered D-Bus call.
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
