// How one run of the rotation tool went: small enough to hand from the
// thread that ran it to the one place that tells the user.
#pragma once

#include <QString>

#include "display/display_types.h"

struct RotationOutcome {
    enum class Result {
        Done,        // the tool ran and exited 0
        ToolMissing, // the tool could not be started (not on PATH)
        ToolFailed,  // it ran and failed: exit status and first error line
        TimedOut,    // it did not end in time and was killed
        Cancelled,   // the program is closing; nothing to report
        CallFailed,  // a D-Bus call (GNOME) failed: `detail` says why
    };
    Result result = Result::Done;
    int exitStatus = 0;      // ToolFailed: exit code, -1 when it crashed
    QString firstErrorLine;  // ToolFailed: first non-empty line of its standard error
    QString tool = QStringLiteral("xrandr");  // the desktop's tool; empty for D-Bus
    QString detail;          // CallFailed: the reason
};

// The outcome of a display backend's turn, in these terms.
RotationOutcome ToRotationOutcome(const DisplayCallResult& result);
