/*
 * Maps touchscreens and pens onto monitors over a private Xlib connection. Open checks for XInput
 * 2.2 and RandR 1.5 and interns the matrix and FLOAT atoms that every later call relies on.
 * Devices and DeviceIds walk XInput's device list. Monitors reads RandR monitors with the rotation
 * of each one's CRTC. MapDevice writes the matrix from TouchMatrixFor into each device of a name.
 * Requests that may hit a vanished device or output run under an ErrorTrap. After StartWatching, a
 * socket notifier and ReadQueuedEventsSoon feed ReadEvents, which turns a batch of events into at
 * most one devicesChanged and one layoutChanged.
 */
#include "input/x11_touch_input.h"
#include "util/ui_language.h"

#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Requests on a device or output that vanished a moment ago fail with an X
// error, and Xlib's default handler would end the process: while a trap is
// set, errors are counted instead. GUI thread only, like all Xlib use here.
int gTrappedErrors = 0;
// ErrorTrap installs this as the Xlib error handler. Returning 0 lets Xlib carry on, and the count
// is what Failed reads.
int CountError(Display*, XErrorEvent*)
{
    ++gTrappedErrors;
    return 0;
}

// Scoped error counting. The constructor syncs first, so errors from earlier requests are not
// charged to this trap. The destructor syncs again before restoring the previous handler, so late
// errors from the trapped requests still reach CountError. The count lives in gTrappedErrors,
// which each new trap resets.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display(display)
    {
        XSync(display, False);
        gTrappedErrors = 0;
        previous = XSetErrorHandler(CountError);
    }
    ~ErrorTrap()
    {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    bool Failed()
    {
        // Waits for replies to every request sent so far, so their errors have arrived before the
        // count is read.
        XSync(display, False);
        return gTrappedErrors > 0;
    }

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

// Deleters that let unique_ptr hand each Xlib, XInput and RandR allocation back to its own free
// function on every return path.
struct XFreeDeleter {
    void operator()(void* p) const { XFree(p); }
};
struct DeviceInfoDeleter {
    void operator()(XIDeviceInfo* p) const { XIFreeDeviceInfo(p); }
};
struct MonitorsDeleter {
    void operator()(XRRMonitorInfo* p) const { XRRFreeMonitors(p); }
};
struct ResourcesDeleter {
    void operator()(XRRScreenResources* p) const { XRRFreeScreenResources(p); }
};
struct OutputInfoDeleter {
    void operator()(XRROutputInfo* p) const { XRRFreeOutputInfo(p); }
};
struct CrtcInfoDeleter {
    void operator()(XRRCrtcInfo* p) const { XRRFreeCrtcInfo(p); }
};

// Only slave and floating-slave pointers are taken; master devices and keyboards are left out.
bool IsPointer(const XIDeviceInfo& info)
{
    return info.use == XISlavePointer || info.use == XIFloatingSlave;
}

// A touch class decides at once. Otherwise the device is a Pen when valuator 0 or 1 is absolute.
// Example: absolute valuators 0 to 4 and no touch class give Pen; relative valuators 0 and 1 give
// Other.
TouchDeviceKind Classify(const XIDeviceInfo& info)
{
    bool absolute = false;
    for (int i = 0; i < info.num_classes; ++i) {
        const XIAnyClassInfo* any = info.classes[i];
        if (any->type == XITouchClass) {
            // Dependent touch is a touchpad: it moves a cursor, it is not on a monitor.
            const auto* touch = reinterpret_cast<const XITouchClassInfo*>(any);
            return touch->mode == XIDirectTouch ? TouchDeviceKind::Touchscreen : TouchDeviceKind::Other;
        }
        if (any->type == XIValuatorClass) {
            const auto* axis = reinterpret_cast<const XIValuatorClassInfo*>(any);
            if (axis->number <= 1 && axis->mode == XIModeAbsolute)
                absolute = true;
        }
    }
    return absolute ? TouchDeviceKind::Pen : TouchDeviceKind::Other;
}

}  // namespace

std::unique_ptr<X11TouchInput> X11TouchInput::Open(QString* why)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (why)
            *why = Terminal::translate("TouchCheck", "cannot open the X display");
        return nullptr;
    }
    // Made before the checks so the unique_ptr owns the display, and its destructor closes the
    // display on each failure return below.
    std::unique_ptr<X11TouchInput> input(new X11TouchInput(display));
    int event = 0, error = 0;
    // 2.2 or later, or the server leaves touch classes out of device lists.
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &input->xiOpcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        if (why)
            *why = Terminal::translate("TouchCheck", "the X server lacks XInput 2");
        return nullptr;
    }
    int randrError = 0, randrMajor = 0, randrMinor = 0;
    // XRRGetMonitors needs RandR 1.5. A version of 1.4 or lower is refused; any higher major
    // version passes.
    if (!XRRQueryExtension(display, &input->randrEventBase, &randrError) ||
        !XRRQueryVersion(display, &randrMajor, &randrMinor) ||
        (randrMajor == 1 && randrMinor < 5)) {
        if (why)
            *why = Terminal::translate("TouchCheck", "the X server lacks RandR 1.5");
        return nullptr;
    }
    // Interned once here. Devices compares property lists against matrixAtom, and CurrentMatrix
    // and MapDevice read and write with floatAtom.
    input->matrixAtom = XInternAtom(display, "Coordinate Transformation Matrix", False);
    input->floatAtom = XInternAtom(display, "FLOAT", False);
    return input;
}

X11TouchInput::X11TouchInput(Display* display) : display(display) {}

X11TouchInput::~X11TouchInput()
{
    delete notifier;
    XCloseDisplay(display);
}

// Lists each slave or floating pointer that has the matrix property, with its kind. Each property
// query runs in its own trap, so a device unplugged after XIQueryDevice is skipped rather than
// spoiling the list. A null device list gives an empty result.
QList<TouchDeviceInfo> X11TouchInput::Devices()
{
    QList<TouchDeviceInfo> devices;
    int count = 0;
    std::unique_ptr<XIDeviceInfo, DeviceInfoDeleter> info(XIQueryDevice(display, XIAllDevices, &count));
    for (int i = 0; info && i < count; ++i) {
        const XIDeviceInfo& device = info.get()[i];
        if (!IsPointer(device))
            continue;
        // Only devices that carry the matrix can be mapped.
        ErrorTrap trap(display);
        int propertyCount = 0;
        std::unique_ptr<Atom, XFreeDeleter> properties(XIListProperties(display, device.deviceid, &propertyCount));
        if (trap.Failed())
            continue;
        bool hasMatrix = false;
        for (int p = 0; p < propertyCount; ++p)
            hasMatrix = hasMatrix || properties.get()[p] == matrixAtom;
        if (hasMatrix)
            devices.append({QString::fromUtf8(device.name), Classify(device)});
    }
    // The queries may have pulled events into Xlib's queue.
    ReadQueuedEventsSoon();
    return devices;
}

// Returns every id with the name, since names need not be unique. MapDevice writes to all of them;
// CurrentMatrix reads the first.
QList<int> X11TouchInput::DeviceIds(const QString& name)
{
    QList<int> ids;
    const QByteArray wanted = name.toUtf8();
    int count = 0;
    std::unique_ptr<XIDeviceInfo, DeviceInfoDeleter> info(XIQueryDevice(display, XIAllDevices, &count));
    for (int i = 0; info && i < count; ++i) {
        const XIDeviceInfo& device = info.get()[i];
        // Compares the name's UTF-8 bytes with the device's C string.
        if (IsPointer(device) && wanted == device.name)
            ids.append(device.deviceid);
    }
    return ids;
}

// The root window's size in pixels. When the query fails it is an empty QSize, which
// TouchMatrixFor turns into the identity.
QSize X11TouchInput::ScreenSize()
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth))
        return QSize();
    return QSize(int(width), int(height));
}

DisplayMonitorList X11TouchInput::Monitors()
{
    DisplayMonitorList monitors;
    ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    int count = 0;
    // True asks for active monitors only. The Current variant of the resources call returns the
    // server's known configuration without making it probe outputs.
    std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> list(XRRGetMonitors(display, root, True, &count));
    std::unique_ptr<XRRScreenResources, ResourcesDeleter> resources(XRRGetScreenResourcesCurrent(display, root));
    for (int i = 0; list && i < count; ++i) {
        const XRRMonitorInfo& m = list.get()[i];
        DisplayMonitor placement;
        if (m.name != None) {
            std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display, m.name));
            if (name)
                placement.name = QString::fromUtf8(name.get());
        }
        // Kept as RandR reports it, already in the turned orientation that TouchMatrixFor expects.
        placement.geometry = QRect(m.x, m.y, m.width, m.height);
        // A monitor turns with the CRTC that shows its first output.
        if (resources && m.noutput > 0) {
            std::unique_ptr<XRROutputInfo, OutputInfoDeleter> output(
                XRRGetOutputInfo(display, resources.get(), m.outputs[0]));
            if (output && output->crtc) {
                std::unique_ptr<XRRCrtcInfo, CrtcInfoDeleter> crtc(
                    XRRGetCrtcInfo(display, resources.get(), output->crtc));
                if (crtc) {
                    // The CRTC's rotation field carries both the rotation and the reflect bits. A
                    // value RotationFromRandrBits rejects falls back to Normal, while the
                    // reflections are still kept.
                    placement.rotation = RotationFromRandrBits(crtc->rotation).value_or(DisplayRotation::Normal);
                    placement.reflectX = crtc->rotation & kRandrReflectX;
                    placement.reflectY = crtc->rotation & kRandrReflectY;
                }
            }
        }
        monitors.append(placement);
    }
    if (trap.Failed())
        monitors.clear();  // the layout changed under us; its event follows
    ReadQueuedEventsSoon();
    return monitors;
}

TouchMatrix X11TouchInput::MatrixFor(const DisplayMonitor& monitor)
{
    return TouchMatrixFor(monitor, ScreenSize());
}

// Reads the matrix of the first device with the name. It gives nullopt when no device has the
// name, when the device vanished, or when the property is not nine 32-bit FLOAT items.
std::optional<TouchMatrix> X11TouchInput::CurrentMatrix(const QString& device)
{
    const QList<int> ids = DeviceIds(device);
    if (ids.isEmpty())
        return std::nullopt;
    ErrorTrap trap(display);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* raw = nullptr;
    const Status status =
        XIGetProperty(display, ids.first(), matrixAtom, 0, 9, False, floatAtom, &type, &format, &items, &after, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (trap.Failed() || status != Success || type != floatAtom || format != 32 || items != 9)
        return std::nullopt;
    // XInput properties of format 32 travel as 32-bit items, not longs.
    TouchMatrix matrix;
    const auto* values = reinterpret_cast<const float*>(data.get());
    for (size_t i = 0; i < matrix.size(); ++i)
        matrix[i] = values[i];
    return matrix;
}

bool X11TouchInput::MapDevice(const QString& device, const DisplayMonitor* monitor)
{
    // A null monitor writes the identity, spreading the device over the whole screen again.
    TouchMatrix matrix = monitor ? MatrixFor(*monitor) : IdentityTouchMatrix();
    bool mapped = false;
    for (int id : DeviceIds(device)) {
        ErrorTrap trap(display);
        XIChangeProperty(display, id, matrixAtom, floatAtom, 32, PropModeReplace,
                         reinterpret_cast<unsigned char*>(matrix.data()), int(matrix.size()));
        // Failed is called for every id, so each write is synced and checked. One success keeps
        // the result true; with no device of that name the result is false.
        mapped = !trap.Failed() || mapped;
    }
    ReadQueuedEventsSoon();
    return mapped;
}

// A second call returns early. The method selects hierarchy changes for all devices and RandR
// screen, CRTC and output changes on the root. It flushes so the server has the selection, then
// reads the connection's socket on this object's thread.
void X11TouchInput::StartWatching()
{
    if (notifier)
        return;
    const Window root = DefaultRootWindow(display);
    // Zeroed so that only the hierarchy bit is set.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask;
    mask.deviceid = XIAllDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, root, &mask, 1);
    XRRSelectInput(display, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(display);
    notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &X11TouchInput::ReadEvents);
}

void X11TouchInput::ReadQueuedEventsSoon()
{
    // Replies can bring events along into Xlib's queue, where the socket
    // notifier no longer sees them.
    if (notifier && XEventsQueued(display, QueuedAlready) > 0)
        QTimer::singleShot(0, this, &X11TouchInput::ReadEvents);
}

// Drains everything pending, including events already in Xlib's queue, and reports each kind once
// per batch. XInput events arrive as generic cookies whose data must be fetched and freed.
// RRScreenChangeNotify also updates Xlib's cached screen size. RRNotify carries the CRTC and
// output changes.
void X11TouchInput::ReadEvents()
{
    bool devices = false;
    bool layout = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        // Generic events of other extensions are dropped along with every other event type.
        if (cookie->type == GenericEvent && cookie->extension == xiOpcode) {
            if (XGetEventData(display, cookie)) {
                if (cookie->evtype == XI_HierarchyChanged)
                    devices = true;
                XFreeEventData(display, cookie);
            }
        } else if (event.type == randrEventBase + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&event);
            layout = true;
        } else if (event.type == randrEventBase + RRNotify) {
            layout = true;
        }
    }
    if (devices)
        emit devicesChanged();
    if (layout)
        emit layoutChanged();
}
