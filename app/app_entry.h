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

// `--backend x11|wlroots|kde|gnome` (or `--backend=…`) among the arguments;
// false with a message for a missing or unknown value.
bool ParseBackendOption(int argc, char** argv, std::optional<DisplayFamily>* family, QString* error);

// The whole program: display check, single instance, window, event loop.
int RunKvZelmo(int argc, char** argv);
