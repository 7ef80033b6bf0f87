// How one run of the rotation tool went: small enough to hand from the
// thread that ran it to the one place that tells the user.
#pragma once

#include <QString>

struct RotationOutcome {
    enum class Result {
        Done,        // the tool ran and exited 0
        ToolMissing, // the tool could not be started (not on PATH)
        ToolFailed,  // it ran and failed: exit status and first error line
        TimedOut,    // it did not end in time and was killed
        Cancelled,   // the program is closing; nothing to report
    };
    Result result = Result::Done;
    int exitStatus = 0;      // ToolFailed: exit code, -1 when it crashed
    QString firstErrorLine;  // ToolFailed: first non-empty line of its standard error
};
