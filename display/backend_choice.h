// Which desktop family turns the monitors: X11 outside Wayland sessions;
// in a Wayland session the one XDG_CURRENT_DESKTOP names, if it answers,
// else the first that answers. `--backend` forces one.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class DisplayBackend;

enum class DisplayFamily { X11, Wlroots, Kde, Gnome };

QString FamilyName(DisplayFamily family);                       // "x11", "wlroots", "kde", "gnome"
std::optional<DisplayFamily> FamilyFromName(const QString& name);
// "x11, wlroots, kde, gnome"
QString SupportedFamilyNames();

// The family XDG_CURRENT_DESKTOP points at (e.g. "KDE", "ubuntu:GNOME",
// "sway"), if any.
std::optional<DisplayFamily> FamilyFromDesktop(const QString& currentDesktop);

struct FamilyChoice {
    DisplayFamily family = DisplayFamily::X11;
    bool forced = false;
    bool recognised = true;  // false: a Wayland compositor none of the families answers for
    QString note;            // how it was chosen, for --check and the log
};

// The decision itself. `answers` says whether a family's tool or bus name
// responds here; it is asked only in Wayland sessions, hinted family first.
FamilyChoice ChooseDisplayFamily(const QProcessEnvironment& env, std::optional<DisplayFamily> forced,
                                 const std::function<bool(DisplayFamily)>& answers);

// Whether the family's tool or bus name answers in this session (bounded:
// each probe gives up after a few seconds).
bool FamilyAnswers(DisplayFamily family, const QProcessEnvironment& env);

// A backend of the family, for the session in `env`.
std::shared_ptr<DisplayBackend> MakeDisplayBackend(DisplayFamily family, const QProcessEnvironment& env);

// The message for a Wayland session whose compositor none of the families
// answers for (shown in the panel and logged).
QString UnknownCompositorMessage(const QProcessEnvironment& env);
