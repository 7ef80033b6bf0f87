// X11: the active XRandR monitors of the default display, and
// `xrandr --output NAME --rotate WORD`.
#pragma once

#include "display/display_backend.h"

class X11DisplayBackend : public DisplayBackend {
    Q_OBJECT

public:
    using DisplayBackend::DisplayBackend;

    DisplayFamily family() const override { return DisplayFamily::X11; }
    DisplayCallResult listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) override;
    DisplayCallResult rotate(const QString& output, DisplayRotation rotation,
                             const std::atomic<bool>* cancel, int timeoutMs) override;
    bool listsInstantly() const override { return true; }
    bool listMonitorsAhead(DisplayMonitorList* monitors) override;

    // The active monitors of the default X display in the server's order;
    // empty, and `why` says so, when no display can be reached. One
    // connection serves every call.
    static DisplayMonitorList ActiveMonitors(QString* why = nullptr);
    static int ActiveMonitorCount();
    // Whether the name is one of Xwayland's stand-in outputs (XWAYLAND0,
    // XWAYLAND1…): the X server is then Xwayland, and xrandr cannot turn them.
    static bool IsXwaylandOutput(const QString& name);
};
