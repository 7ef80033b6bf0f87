// Runs a desktop tool (xrandr, wlr-randr, kscreen-doctor) as a child with
// the session's environment, bounded in time, and says what went wrong.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <atomic>

#include "display/display_types.h"

struct ToolRun {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;     // default: the session's
    int timeoutMs = 10000;
    const std::atomic<bool>* cancel = nullptr;  // stop waiting (and end the tool) when true
    bool readOutput = false;             // keep standard output for the caller
};

struct ToolOutcome {
    DisplayCallResult result;
    QByteArray output;  // standard output, when asked for
};

// Starts the tool, waits in short slices (so cancelling is quick), ends it
// when the time is up. Failure texts: "<tool> not found", "<tool> did not
// finish within N s", "<tool> exited with status S: <first error line>".
ToolOutcome RunTool(const ToolRun& run);
