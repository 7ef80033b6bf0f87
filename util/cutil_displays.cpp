// Active monitors of the default X display, through XRandR. Every call
// opens its own connection and frees everything before it returns.
#include "util/cutil.h"

#include "ui/cmydisplaybmp.h"

#include <QVector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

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

struct Monitor {
    QString name;
    CRect rect;
};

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

MonitorsPtr ActiveMonitors(Display* display, int& count) {
    count = 0;
    MonitorsPtr monitors(XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    if (!monitors) count = 0;
    return monitors;
}

QVector<Monitor> ListMonitors() {
    QVector<Monitor> result;
    DisplayPtr display = OpenDisplay();
    if (!display) return result;
    int count = 0;
    MonitorsPtr monitors = ActiveMonitors(display.get(), count);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors.get()[i];
        // XGetAtomName(None) would be a protocol error, which ends the process.
        AtomNamePtr name(m.name != None ? XGetAtomName(display.get(), m.name) : nullptr);
        result.push_back({name ? QString::fromUtf8(name.get()) : QString(), CRect(m.x, m.y, m.width, m.height)});
    }
    return result;
}

}  // namespace

bool CUtil::GetAllDisplays(QWidget* parent, QList<CMyDisplayBmp*>& displays) {
    const QVector<Monitor> monitors = ListMonitors();
    for (int i = 0; i < monitors.size(); ++i) {
        auto* icon = new CMyDisplayBmp(parent, i);
        // Below the sensor icons that the layout puts on top of it.
        icon->lower();
        icon->show();
        displays.append(icon);
        CDisplayItem* item = icon->GetDisplayItem();
        item->displayRect = monitors[i].rect;
        item->displayName = monitors[i].name;
        item->uidString = monitors[i].name;
    }
    return true;
}

int CUtil::GetDisplayCount() {
    DisplayPtr display = OpenDisplay();
    if (!display) return 0;
    int count = 0;
    MonitorsPtr monitors = ActiveMonitors(display.get(), count);
    return count;
}

QStringList CUtil::GetDisplayNames() {
    QStringList names;
    for (const Monitor& monitor : ListMonitors())
        names << monitor.name;
    return names;
}

bool CUtil::IsInternetBarMode() { return false; }

int CUtil::GetMonitorIndexForInternetBarMode() { return 0; }
