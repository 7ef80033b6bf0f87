// Which desktop family turns the monitors: X11 outside Wayland sessions;
// in a Wayland session the one XDG_CURRENT_DESKTOP names, if it answers,
// else the first that answers. `--backend` forces one.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "display/desktop_family.h"

class DisplayBackend;

struct FamilyChoice {
    DisplayFamily family = DisplayFamily::X11;
    bool forced = false;
    bool recognised = true;  // false: a Wayland compositor none of the families answers for
    QString note;            // how it was chosen, for --check and the log
};

// The decision itself. `answers` says whether the session's compositor is
// of a family; it is asked only in Wayland sessions, hinted family first.
FamilyChoice ChooseDisplayFamily(const QProcessEnvironment& env, std::optional<DisplayFamily> forced,
                                 const std::function<bool(DisplayFamily)>& answers);

// Whether a probe is needed at all: only in Wayland sessions, when no
// family is forced.
bool FamilyChoiceNeedsProbes(const QProcessEnvironment& env, std::optional<DisplayFamily> forced);

// The Wayland families whose sign the session shows: every probe at once,
// each on its own thread, all bounded (about a second); no tool is run.
std::set<DisplayFamily> ProbeWaylandFamilies(const QProcessEnvironment& env);

// Probes (when needed) and chooses. Blocks the caller for the probes' time.
FamilyChoice ChooseDisplayFamily(const QProcessEnvironment& env, std::optional<DisplayFamily> forced);

// A backend of the family, for the session in `env`.
std::shared_ptr<DisplayBackend> MakeDisplayBackend(DisplayFamily family, const QProcessEnvironment& env);

// The message for a Wayland session whose compositor none of the families
// answers for (shown in the panel and logged).
QString UnknownCompositorMessage(const QProcessEnvironment& env);
