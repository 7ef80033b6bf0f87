#include "display/x11_display_backend.h"

#include "display/edid.h"
#include "display/layout_change.h"
#include "display/rotation_names.h"
#include "display/tool_run.h"

#include <memory>

// Last: Xlib defines macros that clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// xrandr itself gives up on a dead server long before this.
constexpr int kXrandrTimeoutMs = 30000;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct MonitorsFree {
    void operator()(XRRMonitorInfo* m) const { XRRFreeMonitors(m); }
};
struct XFreer {
    void operator()(char* p) const { XFree(p); }
};
struct ResourcesFree {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputInfoFree {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct CrtcInfoFree {
    void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};
struct PropertyFree {
    void operator()(unsigned char* p) const { XFree(p); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;
using ResourcesPtr = std::unique_ptr<XRRScreenResources, ResourcesFree>;
using OutputInfoPtr = std::unique_ptr<XRROutputInfo, OutputInfoFree>;
using CrtcInfoPtr = std::unique_ptr<XRRCrtcInfo, CrtcInfoFree>;
using PropertyPtr = std::unique_ptr<unsigned char, PropertyFree>;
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

// Opens the default display; null when there is none or it lacks monitors.
DisplayPtr OpenDisplay() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display && !HasMonitorSupport(display.get())) display.reset();
    return display;
}

MonitorsPtr GetActiveMonitors(Display* display, int& count) {
    count = 0;
    MonitorsPtr monitors(XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    if (!monitors) count = 0;
    return monitors;
}

DisplayRotation RotationOf(Rotation rotation) {
    switch (rotation & (RR_Rotate_0 | RR_Rotate_90 | RR_Rotate_180 | RR_Rotate_270)) {
    case RR_Rotate_90: return DisplayRotation::Left;
    case RR_Rotate_180: return DisplayRotation::Inverted;
    case RR_Rotate_270: return DisplayRotation::Right;
    default: return DisplayRotation::Normal;
    }
}

// The output's EDID property as the monitor sent it; empty when the driver
// gives none (the dummy driver, Xvfb, some virtual machines).
QByteArray EdidOf(Display* display, RROutput output, Atom edidAtom) {
    if (edidAtom == None)
        return QByteArray();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // 256 longs: 1 KiB, room for the base block and its extensions.
    if (XRRGetOutputProperty(display, output, edidAtom, 0, 256, False, False, AnyPropertyType, &type, &format,
                             &items, &after, &data) != Success)
        return QByteArray();
    PropertyPtr owned(data);
    if (!data || format != 8 || type != XA_INTEGER)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(data), int(items));
}

// The rotation of the monitor's first output and the monitor's identity.
void ReadOutput(Display* display, XRRScreenResources* resources, RROutput output, Atom edidAtom,
                DisplayMonitor* monitor) {
    if (const std::optional<EdidIdentity> edid = ParseEdid(EdidOf(display, output, edidAtom)))
        monitor->identity = IdentityFromEdid(*edid);
    if (!resources)
        return;
    OutputInfoPtr info(XRRGetOutputInfo(display, resources, output));
    if (!info || info->crtc == None)
        return;
    CrtcInfoPtr crtc(XRRGetCrtcInfo(display, resources, info->crtc));
    if (crtc)
        monitor->rotation = RotationOf(crtc->rotation);
}

}  // namespace

DisplayMonitorList X11DisplayBackend::ActiveMonitors() {
    DisplayMonitorList result;
    DisplayPtr display = OpenDisplay();
    if (!display) return result;
    int count = 0;
    MonitorsPtr monitors = GetActiveMonitors(display.get(), count);
    ResourcesPtr resources(count > 0 ? XRRGetScreenResourcesCurrent(display.get(), DefaultRootWindow(display.get()))
                                     : nullptr);
    const Atom edidAtom = XInternAtom(display.get(), RR_PROPERTY_RANDR_EDID, True);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors.get()[i];
        // XGetAtomName(None) would be a protocol error, which ends the process.
        AtomNamePtr name(m.name != None ? XGetAtomName(display.get(), m.name) : nullptr);
        DisplayMonitor monitor;
        monitor.name = name ? QString::fromUtf8(name.get()) : QString();
        monitor.geometry = QRect(m.x, m.y, m.width, m.height);
        if (m.noutput > 0)
            ReadOutput(display.get(), resources.get(), m.outputs[0], edidAtom, &monitor);
        result.push_back(monitor);
    }
    return result;
}

int X11DisplayBackend::ActiveMonitorCount() {
    DisplayPtr display = OpenDisplay();
    if (!display) return 0;
    int count = 0;
    MonitorsPtr monitors = GetActiveMonitors(display.get(), count);
    return count;
}

DisplayCallResult X11DisplayBackend::listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>*) {
    *monitors = ActiveMonitors();
    return DisplayCallResult{};  // (Xlib defines Success as a macro)
}

QStringList X11DisplayBackend::TurnArguments(const LayoutChange& change) {
    QStringList arguments{QStringLiteral("--output"), change.output, QStringLiteral("--rotate"),
                          RotationWord(change.rotation)};
    for (const LayoutChange::Move& move : change.moves) {
        if (move.output != change.output)
            arguments << QStringLiteral("--output") << move.output;
        arguments << QStringLiteral("--pos")
                  << QStringLiteral("%1x%2").arg(move.position.x()).arg(move.position.y());
    }
    return arguments;
}

DisplayCallResult X11DisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                            const std::atomic<bool>* cancel, int timeoutMs) {
    ToolRun run;
    run.program = QStringLiteral("xrandr");
    // One call turns the monitor and moves the others, so the desk never
    // shows a gap or an overlap in between.
    run.arguments = TurnArguments(ChangeForTurn(ActiveMonitors(), output, rotation));
    run.timeoutMs = timeoutMs > 0 ? timeoutMs : kXrandrTimeoutMs;
    run.cancel = cancel;
    return RunTool(run).result;
}
