#include "display/backend_choice.h"

#include <array>

#include "display/gnome_display_backend.h"
#include "display/kde_display_backend.h"
#include "display/tool_run.h"
#include "display/wlroots_display_backend.h"
#include "display/x11_display_backend.h"

namespace {

constexpr int kProbeTimeoutMs = 3000;

constexpr std::array<DisplayFamily, 3> kWaylandFamilies = {DisplayFamily::Gnome, DisplayFamily::Kde,
                                                           DisplayFamily::Wlroots};

}  // namespace

QString FamilyName(DisplayFamily family) {
    switch (family) {
    case DisplayFamily::X11: return QStringLiteral("x11");
    case DisplayFamily::Wlroots: return QStringLiteral("wlroots");
    case DisplayFamily::Kde: return QStringLiteral("kde");
    case DisplayFamily::Gnome: return QStringLiteral("gnome");
    }
    return QString();
}

std::optional<DisplayFamily> FamilyFromName(const QString& name) {
    for (DisplayFamily f : {DisplayFamily::X11, DisplayFamily::Wlroots, DisplayFamily::Kde, DisplayFamily::Gnome})
        if (name.compare(FamilyName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString SupportedFamilyNames() { return QStringLiteral("x11, wlroots, kde, gnome"); }

std::optional<DisplayFamily> FamilyFromDesktop(const QString& currentDesktop) {
    static const QStringList wlroots = {QStringLiteral("sway"),     QStringLiteral("labwc"),
                                        QStringLiteral("wayfire"),  QStringLiteral("river"),
                                        QStringLiteral("hyprland"), QStringLiteral("phosh"),
                                        QStringLiteral("wlroots"),  QStringLiteral("niri"),
                                        QStringLiteral("lxqt"),     QStringLiteral("cage")};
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

FamilyChoice ChooseDisplayFamily(const QProcessEnvironment& env, std::optional<DisplayFamily> forced,
                                 const std::function<bool(DisplayFamily)>& answers) {
    FamilyChoice choice;
    if (forced) {
        choice.family = *forced;
        choice.forced = true;
        choice.note = QStringLiteral("chosen by --backend");
        return choice;
    }
    if (env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) {
        choice.note = QStringLiteral("no Wayland session (WAYLAND_DISPLAY is not set)");
        return choice;
    }
    const QString desktop = env.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const std::optional<DisplayFamily> hinted = FamilyFromDesktop(desktop);
    if (hinted && answers(*hinted)) {
        choice.family = *hinted;
        choice.note = QStringLiteral("Wayland session, XDG_CURRENT_DESKTOP=%1").arg(desktop);
        return choice;
    }
    for (DisplayFamily family : kWaylandFamilies) {
        if (family != hinted && answers(family)) {
            choice.family = family;
            choice.note = QStringLiteral("Wayland session, %1 answers").arg(FamilyName(family));
            return choice;
        }
    }
    // Nothing answers: the panel still lists Xwayland's monitors, and says why turning cannot work.
    choice.recognised = false;
    choice.note = QStringLiteral("Wayland session, no supported compositor answers");
    return choice;
}

bool FamilyAnswers(DisplayFamily family, const QProcessEnvironment& env) {
    switch (family) {
    case DisplayFamily::X11:
        return true;
    case DisplayFamily::Gnome:
        return GnomeDisplayBackend(env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))).answers();
    case DisplayFamily::Kde:
    case DisplayFamily::Wlroots: {
        ToolRun run;
        run.environment = env;
        if (family == DisplayFamily::Kde)
            run.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        run.program = family == DisplayFamily::Kde ? QStringLiteral("kscreen-doctor") : QStringLiteral("wlr-randr");
        run.arguments = family == DisplayFamily::Kde ? QStringList{QStringLiteral("-j")} : QStringList{};
        run.timeoutMs = kProbeTimeoutMs;
        return RunTool(run).result.ok;
    }
    }
    return false;
}

std::shared_ptr<DisplayBackend> MakeDisplayBackend(DisplayFamily family, const QProcessEnvironment& env) {
    switch (family) {
    case DisplayFamily::Wlroots: return std::make_shared<WlrootsDisplayBackend>(env);
    case DisplayFamily::Kde: return std::make_shared<KdeDisplayBackend>(env);
    case DisplayFamily::Gnome:
        return std::make_shared<GnomeDisplayBackend>(env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
    case DisplayFamily::X11: break;
    }
    return std::make_shared<X11DisplayBackend>();
}

QString UnknownCompositorMessage(const QProcessEnvironment& env) {
    const QString desktop = env.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return QStringLiteral("Wayland session%1: monitors cannot be turned here. Supported: wlroots "
                          "compositors (with wlr-randr), KDE Plasma (with kscreen-doctor) and GNOME.")
        .arg(desktop.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(desktop));
}
