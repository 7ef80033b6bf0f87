// GNOME: Mutter's org.gnome.Mutter.DisplayConfig over the session bus.
// GetCurrentState lists the monitors; a turn re-applies the whole current
// layout with one transform changed, the others moved so that nothing
// overlaps or gapes, as a temporary configuration (not saved, no prompt).
#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QMutex>

#include "display/display_backend.h"
#include "display/mutter_display_config.h"

class GnomeDisplayBackend : public DisplayBackend {
    Q_OBJECT

public:
    // Connects to the bus at `busAddress` (the session's DBUS_SESSION_BUS_ADDRESS).
    explicit GnomeDisplayBackend(const QString& busAddress, QObject* parent = nullptr);
    ~GnomeDisplayBackend() override;

    DisplayFamily family() const override { return DisplayFamily::Gnome; }
    DisplayCallResult listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) override;
    DisplayCallResult rotate(const QString& output, DisplayRotation rotation,
                             const std::atomic<bool>* cancel, int timeoutMs) override;
    void startWatching() override;

    // The monitors of a state: one per connector of each logical monitor.
    static DisplayMonitorList MonitorsOf(const MutterState& state);
    // The logical monitors to apply so that `connector` gets `rotation` and
    // the rest keep theirs, laid out afresh; false (with why) when the
    // connector is in no logical monitor.
    static bool LayoutForTurn(const MutterState& state, const QString& connector, DisplayRotation rotation,
                              QList<MutterLogicalAssignment>* layout, QString* why);

private slots:
    void onMonitorsChanged();

private:
    DisplayCallResult currentState(MutterState* state, const std::atomic<bool>* cancel, const QDeadlineTimer& deadline);

    QString connectionName;
    QDBusConnection bus;
    QMutex turnMutex;  // one read-modify-apply at a time
};
