// X11: the active XRandR monitors of the default display (with their
// rotation and EDID identity), and one `xrandr` call per turn that turns the
// monitor and moves the others.
#pragma once

#include "display/display_backend.h"

struct LayoutChange;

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
    // xrandr's arguments for one turn: the rotation, and `--pos XxY` for
    // each monitor that moves.
    static QStringList TurnArguments(const LayoutChange& change);
    // Whether the name is one of Xwayland's stand-in outputs (XWAYLAND0,
    // XWAYLAND1…): the X server is then Xwayland, and xrandr cannot turn them.
    static bool IsXwaylandOutput(const QString& name);
};
