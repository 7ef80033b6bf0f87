// The program's entry steps, kept out of main() so the tests can drive them.
#pragma once

#include <QString>
#include <optional>

#include "display/backend_choice.h"

class QWidget;

// The top-level style of the home window: frameless, with system-menu,
// minimise and maximise hints (0xE801), on a translucent background.
void ApplyHomeWindowStyle(QWidget* window);

// Whether the X display Qt is about to use can be opened; when not, why.
// Other platform plugins (e.g. offscreen) are taken as usable.
bool DisplayUsable(QString* why);

// Before the application object: Qt's high-DPI scaling on, following the
// desktop's scale factor unrounded; on X11 without Xft.dpi, 100 %.
void FollowTheDesktopScale();

struct CommandLineOptions;

// Points the settings accessors at the file named with --config, or at the
// standard place, copying a file left in the working directory by earlier
// versions there first.
void ChooseSettingsFile(const CommandLineOptions& options);
// The settings file the options name: --config FILE, or the standard place.
QString SettingsFilePathFor(const CommandLineOptions& options);

// The whole program: display check, single instance, window, event loop.
int RunKvZelmo(int argc, char** argv);
