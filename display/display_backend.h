// The one seam between the panel and the desktop: list the monitors, turn
// one, and say when the monitors changed. One implementation per desktop
// family (X11, wlroots, KDE Plasma, GNOME), picked at start.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "display/desktop_family.h"
#include "display/display_types.h"

class DisplayBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~DisplayBackend() override = default;

    virtual DisplayFamily family() const = 0;

    // The active monitors. Blocks for a bounded time; callable from any
    // thread. Gives up early once *cancel turns true.
    virtual DisplayCallResult listMonitors(DisplayMonitorList* monitors,
                                           const std::atomic<bool>* cancel = nullptr) = 0;

    // Turns one monitor. Blocks at most `timeoutMs` (0: the family's own
    // bound); callable from any thread.
    virtual DisplayCallResult rotate(const QString& output, DisplayRotation rotation,
                                     const std::atomic<bool>* cancel = nullptr, int timeoutMs = 0) = 0;

    // The command-line tool the family needs ("" when none).
    QString toolName() const { return FamilyTool(family()); }

    // True when listing is a quick local call that the GUI thread may make
    // (XRandR); otherwise the panel lists on a worker thread.
    virtual bool listsInstantly() const { return false; }

    // The periodic check of a backend that lists instantly. A backend may
    // answer with what it asked the desktop at the previous check, so that
    // the check never waits for the desktop; false when it has no answer yet.
    virtual bool listMonitorsAhead(DisplayMonitorList* monitors) { return listMonitors(monitors).ok; }

    // How often the panel asks anyway, for what no notification reports.
    virtual int pollIntervalMs() const { return 3000; }

    // Starts the desktop's own change notifications, where it has them.
    virtual void startWatching() {}

signals:
    // The desktop says its monitors changed (emitted on the backend's thread).
    void monitorsChanged();
};

// The backend the program uses. Until one is set, an X11 backend is made
// on first use. Callers keep the returned pointer for the whole call, so a
// backend replaced meanwhile lives until they are done.
std::shared_ptr<DisplayBackend> CurrentDisplayBackend();
void SetCurrentDisplayBackend(std::shared_ptr<DisplayBackend> backend);
