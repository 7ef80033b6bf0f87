#include "display/x11_display_backend.h"

#include "display/display_rotation.h"
#include "display/tool_run.h"

#include <QRegularExpression>
#include <memory>

// Last: Xlib defines macros that clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct MonitorsFree {
    void operator()(XRRMonitorInfo* m) const { XRRFreeMonitors(m); }
};
struct XFreer {
    void operator()(char* p) const { XFree(p); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;
using MonitorsPtr = std::unique_ptr<XRRMonitorInfo, MonitorsFree>;
using AtomNamePtr = std::unique_ptr<char, XFreer>;

// Monitor objects came with RandR 1.5. Asking an older server would raise
// a protocol error, and Xlib's default handler ends the process.
bool HasMonitorSupport(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
    if (!XRRQueryVersion(display, &major, &minor)) return false;
    return major > 1 || (major == 1 && minor >= 5);
}

// Opens the default display; null, with why, when there is none or it lacks monitors.
DisplayPtr OpenDisplay(QString* why) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        const QString name = qEnvironmentVariable("DISPLAY");
        *why = name.isEmpty() ? QStringLiteral("no X display (DISPLAY is not set)")
                              : QStringLiteral("cannot open X display \"%1\"").arg(name);
    } else if (!HasMonitorSupport(display.get())) {
        *why = QStringLiteral("the X server %1 has no RandR 1.5 monitors")
                   .arg(QString::fromLocal8Bit(DisplayString(display.get())));
        display.reset();
    }
    return display;
}

MonitorsPtr GetActiveMonitors(Display* display, int& count) {
    count = 0;
    MonitorsPtr monitors(XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    if (!monitors) count = 0;
    return monitors;
}

}  // namespace

DisplayMonitorList X11DisplayBackend::ActiveMonitors(QString* why) {
    DisplayMonitorList result;
    QString reason;
    DisplayPtr display = OpenDisplay(&reason);
    if (why) *why = reason;
    if (!display) return result;
    int count = 0;
    MonitorsPtr monitors = GetActiveMonitors(display.get(), count);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors.get()[i];
        // XGetAtomName(None) would be a protocol error, which ends the process.
        AtomNamePtr name(m.name != None ? XGetAtomName(display.get(), m.name) : nullptr);
        DisplayMonitor monitor;
        monitor.name = name ? QString::fromUtf8(name.get()) : QString();
        monitor.geometry = QRect(m.x, m.y, m.width, m.height);
        result.push_back(monitor);
    }
    return result;
}

bool X11DisplayBackend::IsXwaylandOutput(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^XWAYLAND\\d+$"));
    return pattern.match(name).hasMatch();
}

int X11DisplayBackend::ActiveMonitorCount() {
    QString why;
    DisplayPtr display = OpenDisplay(&why);
    if (!display) return 0;
    int count = 0;
    MonitorsPtr monitors = GetActiveMonitors(display.get(), count);
    return count;
}

DisplayCallResult X11DisplayBackend::listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>*) {
    QString why;
    *monitors = ActiveMonitors(&why);
    if (!why.isEmpty()) return DisplayCallResult::Failure(why);
    return DisplayCallResult{};  // (Xlib defines Success as a macro)
}

DisplayCallResult X11DisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                            const std::atomic<bool>* cancel, int timeoutMs) {
    ToolRun run;
    run.program = FamilyTool(DisplayFamily::X11);
    run.arguments = QStringList{QStringLiteral("--output"), output, QStringLiteral("--rotate"), RotationWord(rotation)};
    // xrandr itself gives up on a dead server long before its bound.
    run.timeoutMs = timeoutMs > 0 ? timeoutMs : FamilyInfo(DisplayFamily::X11).turnTimeoutMs;
    run.cancel = cancel;
    return RunTool(run).result;
}
