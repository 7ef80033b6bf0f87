/*
 * Lists and turns monitors through Mutter's DisplayConfig interface on a connection of this
 * backend's own. Every method call goes through Call, which sends asynchronously and polls in 5 ms
 * slices, so a cancel flag or a shared deadline can end the wait. Listing reads GetCurrentState
 * into a MutterState and flattens its logical monitors into DisplayMonitor records. A turn reads
 * the same state, rebuilds the whole layout with the turned monitor's new size and moved
 * neighbours, and sends it with ApplyMonitorsConfig. Turns are serialised by turnMutex and retried
 * once when Mutter's error mentions a stale serial.
 */
#include "display/gnome_display_backend.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <memory>

#include "display/display_rotation.h"
#include "display/monitor_layout.h"
#include "display/wlroots_display_backend.h"

namespace {

const DesktopFamily& Gnome() { return FamilyInfo(DisplayFamily::Gnome); }

// The bus name that tells GNOME is also the one that turns.
QString Service() { return QString::fromLatin1(Gnome().probeName); }
const char* const kPath = "/org/gnome/Mutter/DisplayConfig";
const char* const kInterface = "org.gnome.Mutter.DisplayConfig";
// kMethodTemporary is the method argument ApplyMonitorsConfig is sent. kLayoutPhysical is the
// layout-mode value under which LogicalSize does not divide sizes by the scale.
constexpr uint kMethodTemporary = 1;
constexpr uint kLayoutPhysical = 2;

QDBusMessage Method(const char* name) {
    return QDBusMessage::createMethodCall(Service(), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kInterface), QString::fromLatin1(name));
}

// Mutter failing to answer in time can arrive as any of these three error names; each is reported
// as TimedOut rather than CallFailed.
bool IsDBusTimeout(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
           name == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

DisplayCallResult TimedOut() {
    return DisplayCallResult::Failure(
        QStringLiteral("Mutter DisplayConfig did not answer in time"), DisplayCallResult::Kind::TimedOut);
}

DisplayCallResult Stopped() {
    return DisplayCallResult::Failure(QStringLiteral("Mutter call stopped"), DisplayCallResult::Kind::Cancelled);
}

// Sends the call and waits for the answer until `deadline`, checking
// *cancel between slices.
DisplayCallResult Call(const QDBusConnection& bus, const QDBusMessage& message, QDBusMessage* reply,
                       const std::atomic<bool>* cancel, const QDeadlineTimer& deadline) {
    // A bus that failed to connect gives CallFailed, with the bus's own error appended in
    // parentheses when there is one.
    if (!bus.isConnected()) {
        const QString detail = bus.lastError().message();
        return DisplayCallResult::Failure(QStringLiteral("Mutter DisplayConfig unreachable: no session bus%1")
                                              .arg(detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    }
    if (deadline.hasExpired())
        return TimedOut();
    // The bus timeout is the deadline's remaining time, but never below 1 ms.
    QDBusPendingCall call = bus.asyncCall(message, int(std::max<qint64>(1, deadline.remainingTime())));
    // Polling lets a cancel or the deadline end the wait before the bus answers.
    while (!call.isFinished()) {
        if (cancel && cancel->load())
            return Stopped();
        if (deadline.hasExpired())
            return TimedOut();
        QThread::msleep(5);
    }
    *reply = call.reply();
    // An error reply has already been stored in `*reply`, so rotate can read its message to spot
    // the stale case.
    if (reply->type() == QDBusMessage::ErrorMessage)
        return IsDBusTimeout(*reply) ? TimedOut()
                                     : DisplayCallResult::Failure(QStringLiteral("Mutter DisplayConfig: %1").arg(reply->errorMessage()));
    return DisplayCallResult::Success();
}

const MutterMode* CurrentMode(const MutterMonitor& monitor) {
    for (const MutterMode& mode : monitor.modes)
        if (mode.properties.value(QStringLiteral("is-current")).toBool())
            return &mode;
    return nullptr;
}

const MutterMonitor* FindMonitor(const MutterState& state, const QString& connector) {
    for (const MutterMonitor& m : state.monitors)
        if (m.key.connector == connector)
            return &m;
    return nullptr;
}

// Mutter says "unknown" where the EDID did not tell.
MonitorIdentity IdentityOf(const MutterMonitorKey& key) {
    // Any of vendor, product or serial equal to "unknown" becomes empty; other text passes through
    // unchanged.
    auto known = [](const QString& text) { return text == QLatin1String("unknown") ? QString() : text; };
    return {known(key.vendor), known(key.product), known(key.serial)};
}

// Transforms 1 and 3 are quarter turns, and 5 and 7 are their flipped forms, so an odd value means
// width and height swap.
bool Sideways(uint transform) { return transform % 2 == 1; }  // 90, 270 and their flipped twins

// A logical monitor's size on the desktop: its first monitor's mode, turned,
// and divided by the scale in the logical layout mode.
QSize LogicalSize(const MutterState& state, const MutterLogicalMonitor& logical, uint transform) {
    // A logical monitor with no monitors, or whose first monitor has no current mode, gets an
    // empty size.
    if (logical.monitors.isEmpty())
        return QSize();
    const MutterMonitor* monitor = FindMonitor(state, logical.monitors.first().connector);
    const MutterMode* mode = monitor ? CurrentMode(*monitor) : nullptr;
    if (!mode)
        return QSize();
    QSize size(mode->width, mode->height);
    if (Sideways(transform))
        size.transpose();
    const bool physical = state.properties.value(QStringLiteral("layout-mode")).toUInt() == kLayoutPhysical;
    // For example, a 3840x2160 mode under transform 1 becomes 2160x3840, and at scale 2 outside
    // the physical layout mode it becomes 1080x1920. A scale of 0 or below leaves the pixel size.
    if (!physical && logical.scale > 0)
        size = QSize(int(std::lround(size.width() / logical.scale)), int(std::lround(size.height() / logical.scale)));
    return size;
}

}  // namespace

GnomeDisplayBackend::GnomeDisplayBackend(const QString& busAddress, QObject* parent)
    : DisplayBackend(parent),
      connectionName(QStringLiteral("kvzelmo-display-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      bus(QDBusConnection::connectToBus(busAddress, connectionName)) {
    RegisterMutterDBusTypes();
}

GnomeDisplayBackend::~GnomeDisplayBackend() {
    // The destructor first drops the MonitorsChanged match, then releases this object's copy of
    // the connection, and only then closes the named connection.
    bus.disconnect(Service(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                   QStringLiteral("MonitorsChanged"), this, SLOT(onMonitorsChanged()));
    bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName);
}

void GnomeDisplayBackend::startWatching() {
    bus.connect(Service(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                QStringLiteral("MonitorsChanged"), this, SLOT(onMonitorsChanged()));
}

void GnomeDisplayBackend::onMonitorsChanged() { emit monitorsChanged(); }

DisplayCallResult GnomeDisplayBackend::currentState(MutterState* state, const std::atomic<bool>* cancel,
                                                    const QDeadlineTimer& deadline) {
    QDBusMessage reply;
    const DisplayCallResult result = Call(bus, Method("GetCurrentState"), &reply, cancel, deadline);
    if (!result.ok)
        return result;
    const QList<QVariant> args = reply.arguments();
    // The reply must have four arguments with exactly this signature before it is streamed into
    // the state. Any other shape gives CallFailed, naming the signature received.
    if (args.size() != 4 || reply.signature() != QLatin1String("ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}"))
        return DisplayCallResult::Failure(QStringLiteral("Mutter DisplayConfig: unexpected answer %1").arg(reply.signature()));
    // The serial is kept so that ApplyMonitorsConfig can name the state its layout was built from.
    state->serial = args[0].toUInt();
    args[1].value<QDBusArgument>() >> state->monitors;
    args[2].value<QDBusArgument>() >> state->logicalMonitors;
    args[3].value<QDBusArgument>() >> state->properties;
    return result;
}

DisplayMonitorList GnomeDisplayBackend::MonitorsOf(const MutterState& state) {
    DisplayMonitorList result;
    // Every monitor in a logical monitor gets that logical monitor's position, size and rotation,
    // so mirrored monitors share one rectangle.
    for (const MutterLogicalMonitor& logical : state.logicalMonitors) {
        const QSize size = LogicalSize(state, logical, logical.transform);
        for (const MutterMonitorKey& key : logical.monitors) {
            DisplayMonitor monitor;
            monitor.name = key.connector;
            monitor.identity = IdentityOf(key);
            monitor.geometry = QRect(QPoint(logical.x, logical.y), size);
            // `% 4` folds a flipped transform onto its unflipped turn, so 6 gives 2, Inverted; the
            // flip itself is dropped.
            monitor.rotation = RotationFromMutterTransform(logical.transform % 4).value_or(DisplayRotation::Normal);
            result.push_back(monitor);
        }
    }
    SortByPosition(result);
    return result;
}

bool GnomeDisplayBackend::LayoutForTurn(const MutterState& state, const QString& connector, DisplayRotation rotation,
                                        QList<MutterLogicalAssignment>* layout, QString* why) {
    // The first pass collects each logical monitor's current rectangle and records in `turned` the
    // index of the one holding the connector.
    int turned = -1;
    QVector<QRect> rects;
    for (int i = 0; i < state.logicalMonitors.size(); ++i) {
        const MutterLogicalMonitor& logical = state.logicalMonitors[i];
        rects.push_back(QRect(QPoint(logical.x, logical.y), LogicalSize(state, logical, logical.transform)));
        for (const MutterMonitorKey& key : logical.monitors)
            if (key.connector == connector)
                turned = i;
    }
    if (turned < 0) {
        *why = QStringLiteral("Mutter has no active monitor named \"%1\"").arg(connector);
        return false;
    }
    const uint transform = MutterTransform(rotation);
    // Only the turned rectangle gets a new size, computed from its own first mode under the new
    // transform. The returned rects are then read by the same index i as the logical monitors.
    rects = RelayoutAfterTurn(rects, turned, LogicalSize(state, state.logicalMonitors[turned], transform));

    layout->clear();
    // The whole layout is sent back. Each logical monitor keeps its scale, primary flag and
    // transform, except the turned one's new transform, and takes its position from the relayout.
    for (int i = 0; i < state.logicalMonitors.size(); ++i) {
        const MutterLogicalMonitor& logical = state.logicalMonitors[i];
        MutterLogicalAssignment assignment;
        assignment.x = rects[i].x();
        assignment.y = rects[i].y();
        assignment.scale = logical.scale;
        assignment.transform = i == turned ? transform : logical.transform;
        assignment.primary = logical.primary;
        for (const MutterMonitorKey& key : logical.monitors) {
            const MutterMonitor* monitor = FindMonitor(state, key.connector);
            const MutterMode* mode = monitor ? CurrentMode(*monitor) : nullptr;
            if (!mode) {
                *why = QStringLiteral("Mutter reports no current mode for \"%1\"").arg(key.connector);
                return false;
            }
            // Each monitor keeps its current mode id and is sent with no extra properties.
            assignment.monitors.push_back({key.connector, mode->id, QVariantMap()});
        }
        layout->push_back(assignment);
    }
    return true;
}

DisplayCallResult GnomeDisplayBackend::listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) {
    MutterState state;
    // A listing gets the whole GNOME turn timeout as its own deadline.
    const DisplayCallResult result = currentState(&state, cancel, QDeadlineTimer(Gnome().turnTimeoutMs));
    if (result.ok)
        *monitors = MonitorsOf(state);
    return result;
}

DisplayCallResult GnomeDisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                              const std::atomic<bool>* cancel, int timeoutMs) {
    // One bound for the whole turn: waiting for another turn, reading the
    // state and applying, a second try included.
    const int bound = timeoutMs > 0 ? std::min(timeoutMs, Gnome().turnTimeoutMs) : Gnome().turnTimeoutMs;
    const QDeadlineTimer deadline(bound);
    // tryLock in 5 ms slices lets a cancel or the shared deadline end the wait for another turn.
    while (!turnMutex.tryLock(5)) {
        if (cancel && cancel->load())
            return Stopped();
        if (deadline.hasExpired())
            return TimedOut();
    }
    // Unlocks turnMutex on every return path below.
    const std::unique_ptr<QMutex, void (*)(QMutex*)> held(&turnMutex, [](QMutex* m) { m->unlock(); });
    DisplayCallResult result;
    // The serial says which state a layout was made from; when another
    // change came in between, Mutter refuses it and one fresh try follows.
    for (int attempt = 0; attempt < 2; ++attempt) {
        MutterState state;
        result = currentState(&state, cancel, deadline);
        if (!result.ok)
            return result;
        QList<MutterLogicalAssignment> layout;
        QString why;
        if (!LayoutForTurn(state, output, rotation, &layout, &why))
            return DisplayCallResult::Failure(why);
        QDBusMessage apply = Method("ApplyMonitorsConfig");
        apply << state.serial << kMethodTemporary << QVariant::fromValue(layout) << QVariantMap();
        QDBusMessage reply;
        result = Call(bus, apply, &reply, cancel, deadline);
        // Only an error whose message contains "stale" leads to the second attempt. Success, other
        // errors and time-outs (which leave the reply empty) return at once. A second stale answer
        // is returned as it is.
        if (result.ok || !reply.errorMessage().contains(QLatin1String("stale")))
            return result;
    }
    return result;
}
