// Runs the xrandr tool against one display, for tests that switch the
// outputs of a private X server on and off or rotate them.
#pragma once

#include <QString>
#include <QStringList>

namespace kvtest {

// Runs "xrandr ARGS" with DISPLAY set to display; returns its exit code, or
// -1 when it could not run or did not end within 10 s. Output and errors
// go to *output when given.
int RunXrandr(const QString& display, const QStringList& args, QString* output = nullptr);

// Xorg dummy: gives DUMMY<output> the mode and switches it on to the right
// of DUMMY<rightOf>. The mode must exist (1920x1080 does; add others with
// RunXrandr(display, {"--newmode", ...}) first).
bool EnableDummyOutput(const QString& display, int output, int rightOf, const QString& mode = "1920x1080");

// Switches an output off ("DUMMY1", "default", ...).
bool DisableOutput(const QString& display, const QString& output);

// Xephyr: the rotation of its output "default" as the real tool reports it
// ("normal", "left", ...), or a short reason when it cannot be read. Names
// /usr/bin/xrandr, as tests put a recording xrandr first on PATH.
QString NestedRotation(const QString& display);

}  // namespace kvtest
