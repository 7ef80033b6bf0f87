// X11: the active XRandR monitors of the default display, and
// `xrandr --output NAME --rotate WORD`.
#pragma once

#include "display/display_backend.h"

class X11DisplayBackend : public DisplayBackend {
    Q_OBJECT

public:
    using DisplayBackend::DisplayBackend;

    QString family() const override { return QStringLiteral("x11"); }
    DisplayCallResult listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) override;
    DisplayCallResult rotate(const QString& output, DisplayRotation rotation,
                             const std::atomic<bool>* cancel, int timeoutMs) override;
    bool listsInstantly() const override { return true; }
    bool listMonitorsAhead(DisplayMonitorList* monitors) override;
    QString toolName() const override { return QStringLiteral("xrandr"); }

    // The active monitors of the default X display in the server's order;
    // empty when no display can be reached. One connection serves every call.
    static DisplayMonitorList ActiveMonitors();
    static int ActiveMonitorCount();
};
