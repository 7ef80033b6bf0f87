/*
 * Holds the one table of desktop families and answers lookups against it: by family, by the name
 * given to `--backend`, by a tool's command name, and from XDG_CURRENT_DESKTOP. Each lookup walks
 * the four rows in order, so the first match wins. String results are Latin-1 copies of the
 * table's literals. FamilyFromDesktop keeps its own list of wlroots desktop names beside the
 * table.
 */
#include "display/desktop_family.h"

#include <QStringList>

namespace {

using Probe = DesktopFamily::Probe;

// Rows follow the field order of DesktopFamily. X11 has probe None and an empty probe name.
// GNOME's empty tool is what makes FamilyOfTool skip it.
constexpr std::array<DesktopFamily, 4> kFamilies = {{
    {DisplayFamily::X11, "x11", "X11", "xrandr", "x11-xserver-utils", "sudo apt install x11-xserver-utils",
     Probe::None, "", kXrandrTimeoutMs},
    // Mutter has no Wayland global of its own; its D-Bus interface is what turns.
    {DisplayFamily::Gnome, "gnome", "GNOME", "", "mutter", "sudo apt install mutter", Probe::BusName,
     "org.gnome.Mutter.DisplayConfig", 5000},
    {DisplayFamily::Kde, "kde", "KDE Plasma", "kscreen-doctor", "libkf5screen-bin",
     "sudo apt install libkf5screen-bin", Probe::WaylandGlobal, "kde_output_device_v2", 10000},
    {DisplayFamily::Wlroots, "wlroots", "wlroots", "wlr-randr", "wlr-randr", "sudo apt install wlr-randr",
     Probe::WaylandGlobal, "zwlr_output_manager_v1", 10000},
}};

}  // namespace

const std::array<DesktopFamily, 4>& DesktopFamilies() { return kFamilies; }

const DesktopFamily& FamilyInfo(DisplayFamily family) {
    for (const DesktopFamily& f : kFamilies)
        if (f.family == family)
            return f;
    // A family missing from the table falls back to the first row, X11, so the caller still gets a
    // valid reference.
    return kFamilies.front();
}

QString FamilyName(DisplayFamily family) { return QString::fromLatin1(FamilyInfo(family).name); }

std::optional<DisplayFamily> FamilyFromName(const QString& name) {
    for (const DesktopFamily& f : kFamilies)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.family;
    return std::nullopt;
}

QString SupportedFamilyNames() {
    // The order people read them in: X11 first, then the Wayland ones.
    QStringList names;
    for (DisplayFamily f : {DisplayFamily::X11, DisplayFamily::Wlroots, DisplayFamily::Kde, DisplayFamily::Gnome})
        names << FamilyName(f);
    return names.join(QStringLiteral(", "));
}

QString FamilyTool(DisplayFamily family) { return QString::fromLatin1(FamilyInfo(family).tool); }

QString FamilyPackage(DisplayFamily family) { return QString::fromLatin1(FamilyInfo(family).package); }

QString FamilyInstallHint(DisplayFamily family) { return QString::fromLatin1(FamilyInfo(family).installHint); }

std::optional<DisplayFamily> FamilyOfTool(const QString& tool) {
    for (const DesktopFamily& f : kFamilies)
        if (*f.tool && tool == QLatin1String(f.tool))
            return f.family;
    return std::nullopt;
}

std::optional<DisplayFamily> FamilyFromDesktop(const QString& currentDesktop) {
    static const QStringList wlroots = {QStringLiteral("sway"),     QStringLiteral("labwc"),
                                        QStringLiteral("wayfire"),  QStringLiteral("river"),
                                        QStringLiteral("hyprland"), QStringLiteral("phosh"),
                                        QStringLiteral("wlroots"),  QStringLiteral("niri"),
                                        QStringLiteral("lxqt"),     QStringLiteral("cage")};
    // XDG_CURRENT_DESKTOP may hold several colon-separated names. For "ubuntu:GNOME", "ubuntu"
    // matches nothing and "gnome" then gives Gnome. Each part is trimmed and lower-cased, and the
    // first part that names a family wins.
    for (const QString& part : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        if (name == QLatin1String("kde"))
            return DisplayFamily::Kde;
        if (name == QLatin1String("gnome") || name == QLatin1String("gnome-classic") ||
            name == QLatin1String("gnome-flashback"))
            return DisplayFamily::Gnome;
        if (wlroots.contains(name))
            return DisplayFamily::Wlroots;
    }
    return std::nullopt;
}
