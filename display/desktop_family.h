// The desktop families that can turn monitors, in one table: each one's
// name, the tool that turns its monitors, the Debian package with that tool,
// the install hint, how to tell that the session's compositor is one of
// them, and how long one turn may take. The chooser, `--check` and the
// panel's messages all read it.
#pragma once

#include <QString>
#include <optional>
#include <array>

enum class DisplayFamily { X11, Wlroots, Kde, Gnome };

struct DesktopFamily {
    // How to tell that the session's compositor belongs to the family.
    enum class Probe {
        None,          // X11: outside Wayland sessions, nothing to ask
        WaylandGlobal, // the compositor advertises `probeName` in its Wayland registry
        BusName,       // `probeName` has an owner on the session bus
    };

    DisplayFamily family;
    const char* name;         // "x11", "wlroots", "kde", "gnome": --backend, --check, the log
    const char* label;        // for people: "KDE Plasma"
    const char* tool;         // the command-line tool that lists and turns; "" when D-Bus does
    const char* package;      // the Debian package that brings the tool (or the bus service)
    const char* installHint;  // what to type to get it
    Probe probe;
    const char* probeName;    // the Wayland global or bus name of `probe`
    int turnTimeoutMs;        // the longest one turn may take, start to end
};

// Every family, X11 first, then the Wayland ones in the order they are
// tried when the session names none of them.
const std::array<DesktopFamily, 4>& DesktopFamilies();
const DesktopFamily& FamilyInfo(DisplayFamily family);

// The time xrandr gets for one turn.
constexpr int kXrandrTimeoutMs = 30000;

QString FamilyName(DisplayFamily family);  // "x11", "wlroots", "kde", "gnome"
std::optional<DisplayFamily> FamilyFromName(const QString& name);
// "x11, wlroots, kde, gnome"
QString SupportedFamilyNames();
// The family's tool ("" for GNOME, which needs none).
QString FamilyTool(DisplayFamily family);
QString FamilyPackage(DisplayFamily family);
QString FamilyInstallHint(DisplayFamily family);
// The family whose tool this is ("xrandr": X11); nullopt for "" and others.
std::optional<DisplayFamily> FamilyOfTool(const QString& tool);

// The family XDG_CURRENT_DESKTOP points at (e.g. "KDE", "ubuntu:GNOME",
// "sway"), if any.
std::optional<DisplayFamily> FamilyFromDesktop(const QString& currentDesktop);
