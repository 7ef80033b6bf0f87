/*
 * Chooses which display backend family turns monitors, then builds it. A family forced by the
 * caller wins outright. Without WAYLAND_DISPLAY the choice keeps its defaults. Otherwise the
 * session is probed in parallel, each probe limited to 1 s, for two kinds of signs: globals in the
 * compositor's Wayland registry and names owned on the session bus. The family hinted by
 * XDG_CURRENT_DESKTOP is preferred if it answers; otherwise the first answering family in
 * DesktopFamilies order is taken. MakeDisplayBackend maps the chosen family to a backend, with X11
 * as the fallback.
 */
#include "display/backend_choice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>
#include <memory>

#include "display/gnome_display_backend.h"
#include "display/kde_display_backend.h"
#include "display/session_environment.h"
#include "display/thread_result.h"
#include "display/wayland_globals.h"
#include "display/wlroots_display_backend.h"
#include "display/x11_display_backend.h"

namespace {

// Each sign is one local round trip; a compositor or bus that takes longer
// is stuck, and the session counts as not showing that sign.
constexpr int kProbeTimeoutMs = 1000;

// Opens a separate bus connection under a unique name and asks the bus daemon whether name has an
// owner. It returns false for an empty address, a failed connection, an error reply, a timeout or
// a reply without arguments.
bool BusNameHasOwner(const QString& address, const QString& name) {
    if (address.isEmpty())
        return false;
    const QString connectionName = QStringLiteral("kvzelmo-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool owned = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
        if (bus.isConnected()) {
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
            ask << name;
            const QDBusMessage reply = bus.call(ask, QDBus::Block, kProbeTimeoutMs);
            owned = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                    reply.arguments().first().toBool();
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return owned;
}

}  // namespace

// The order is: forced, then no Wayland with defaults kept, then the desktop hint if it answers,
// then the first answering family that has a probe. The loop skips the hinted family, which was
// already tried. For example, if the hint yields Kde but only Gnome answers, Gnome is chosen.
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
    for (const DesktopFamily& family : DesktopFamilies()) {
        // Comparing with the optional hinted: when there is no hint, every probed family is
        // eligible.
        if (family.probe != DesktopFamily::Probe::None && family.family != hinted && answers(family.family)) {
            choice.family = family.family;
            choice.note = QStringLiteral("Wayland session, %1 answers").arg(QLatin1String(family.name));
            return choice;
        }
    }
    // Nothing answers: the panel still lists Xwayland's monitors, and says why turning cannot work.
    choice.recognised = false;
    choice.note = QStringLiteral("Wayland session, no supported compositor answers");
    return choice;
}

// Probes are needed in exactly the case that passes both early returns of the choice.
bool FamilyChoiceNeedsProbes(const QProcessEnvironment& env, std::optional<DisplayFamily> forced) {
    return !forced && !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

std::set<DisplayFamily> ProbeWaylandFamilies(const QProcessEnvironment& env) {
    // Both signs at once: the compositor's registry and the session bus.
    ThreadResult<std::optional<QStringList>> globals(
        [own = SessionEnvironment::Unshared(env)] { return WaylandGlobals(own, kProbeTimeoutMs); });
    std::vector<std::pair<DisplayFamily, std::unique_ptr<ThreadResult<bool>>>> onBus;
    const QString bus = SessionEnvironment::BusAddress(env);
    for (const DesktopFamily& family : DesktopFamilies()) {
        if (family.probe == DesktopFamily::Probe::BusName) {
            const QString name = QString::fromLatin1(family.probeName);
            onBus.emplace_back(family.family,
                               std::make_unique<ThreadResult<bool>>([bus, name] { return BusNameHasOwner(bus, name); }));
        }
    }
    std::set<DisplayFamily> answering;
    // If WaylandGlobals returns nullopt, every family probed by Wayland global is left out.
    const std::optional<QStringList> advertised = globals.Get();
    for (const DesktopFamily& family : DesktopFamilies()) {
        if (family.probe == DesktopFamily::Probe::WaylandGlobal && advertised &&
            advertised->contains(QLatin1String(family.probeName)))
            answering.insert(family.family);
    }
    for (auto& [family, owned] : onBus)
        if (owned->Get())
            answering.insert(family);
    return answering;
}

FamilyChoice ChooseDisplayFamily(const QProcessEnvironment& env, std::optional<DisplayFamily> forced) {
    std::set<DisplayFamily> answering;
    if (FamilyChoiceNeedsProbes(env, forced))
        answering = ProbeWaylandFamilies(env);
    // With no probes the set stays empty, so only the forced and no-Wayland branches can decide.
    return ChooseDisplayFamily(env, forced, [&answering](DisplayFamily f) { return answering.count(f) > 0; });
}

// X11 falls through to the X11 backend, as does any value the switch does not list. GNOME receives
// only the session bus address.
std::shared_ptr<DisplayBackend> MakeDisplayBackend(DisplayFamily family, const QProcessEnvironment& env) {
    switch (family) {
    case DisplayFamily::Wlroots: return std::make_shared<WlrootsDisplayBackend>(env);
    case DisplayFamily::Kde: return std::make_shared<KdeDisplayBackend>(env);
    case DisplayFamily::Gnome: return std::make_shared<GnomeDisplayBackend>(SessionEnvironment::BusAddress(env));
    case DisplayFamily::X11: break;
    }
    return std::make_shared<X11DisplayBackend>();
}

// With XDG_CURRENT_DESKTOP set to Foo, the text begins "Wayland session (Foo):". When it is empty,
// the parentheses are left out.
QString UnknownCompositorMessage(const QProcessEnvironment& env) {
    const QString desktop = env.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return QStringLiteral("Wayland session%1: monitors cannot be turned here. Supported: wlroots "
                          "compositors (with %2), KDE Plasma (with %3) and GNOME.")
        .arg(desktop.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(desktop), FamilyTool(DisplayFamily::Wlroots),
             FamilyTool(DisplayFamily::Kde));
}
