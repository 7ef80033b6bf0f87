/*
 * Turns udev or inotify activity into a debounced changed() signal. The constructor picks the
 * adapter source. It uses udev's monitor when asked for, or when udev manages devices and the
 * monitor opens; otherwise it watches the device directory with inotify. WatchPaths adds a second
 * inotify descriptor whose watches sit on the nearest existing directory of each path; they are
 * rebuilt whenever one of those directories, or the way to a path, changes. Every reader ends in
 * Notify, which starts a single-shot timer whose timeout is changed().
 */
#include "ports/port_events.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>

#include "ports/serial_port_entry.h"
#include "ports/usb_serial_scan.h"

#ifdef KVZELMO_HAVE_LIBUDEV
#include <libudev.h>
#endif

namespace {

// Events of one plug (several ports of one adapter, a node and its link)
// arrive within a few milliseconds; they make one scan.
constexpr int kSettleMs = 20;

// Reports an entry created, removed, renamed in or out, or a change to its attributes, such as
// permissions.
constexpr uint32_t kDirectoryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
// The watched directory itself was removed or renamed, so its watch is gone and must be placed
// again.
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

// Reads every queued inotify event and hands each to `handle`; returns
// false when the queue overflowed (events were lost).
template <typename Handle>
bool DrainInotify(int fd, Handle handle) {
    // Each record is a header followed by `len` bytes of null-padded name; the alignment lets the
    // first header be read in place.
    alignas(inotify_event) char buffer[4096];
    bool complete = true;
    for (;;) {
        const ssize_t length = read(fd, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue ends the loop with -1; end of file or
        // any error also stops it.
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                complete = false;
            else
                handle(*event, event->len ? QFile::decodeName(event->name) : QString());
            // Moves past the header and its padded name. Example: a name padded to 16 bytes moves
            // `at` by sizeof(inotify_event) + 16.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return complete;
}

// Example: "/dev/ttyUSB0" gives "/dev". Both "/ttyUSB0" and a path with no slash give "/".
QString ParentOf(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

// Per watch descriptor of the path watch: the names in that directory whose
// change matters, and whether they are the watched paths themselves or a
// directory on the way to one.
struct PortEvents::Watch {
    struct Interest {
        QSet<QString> targets;  // watched paths in this directory
        QSet<QString> onTheWay; // missing directories leading to one
    };
    // Keyed by the descriptor from inotify_add_watch. Paths in one directory get that directory's
    // single descriptor, so their names collect in one Interest.
    QHash<int, Interest> byDescriptor;
};

PortEvents::PortEvents(QObject* parent, Source source, QString deviceDirectory)
    : QObject(parent), deviceDir(std::move(deviceDirectory)), pathWatch(std::make_unique<Watch>()) {
    // Notify starts the timer only when it is idle, so the first event of a burst fixes the
    // moment: changed() fires 20 ms later however many events follow.
    settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(kSettleMs);
    connect(settle, &QTimer::timeout, this, &PortEvents::changed);

    const bool wantUdev =
        source == Source::Udev || (source == Source::Automatic && UdevManagesDevices());
    // If udev fails to start, the directory watch takes over and AdapterSource reports
    // DeviceDirectory.
    if (wantUdev && StartUdevMonitor()) {
        adapterSource = Source::Udev;
    } else {
        adapterSource = Source::DeviceDirectory;
        if (!StartDeviceDirectoryWatch())
            std::fprintf(stderr, "kvzelmo: cannot watch %s for new adapters (%s); they are found by the "
                                 "2 s scan only\n", QFile::encodeName(deviceDir).constData(), std::strerror(errno));
    }
}

PortEvents::~PortEvents() {
    // The notifiers go before the descriptors they read are closed.
    delete udevNotifier;
    delete deviceDirNotifier;
    delete pathNotifier;
#ifdef KVZELMO_HAVE_LIBUDEV
    if (monitor)
        udev_monitor_unref(monitor);
    if (udevContext)
        udev_unref(udevContext);
#endif
    if (deviceDirFd >= 0)
        close(deviceDirFd);
    if (pathFd >= 0)
        close(pathFd);
}

bool PortEvents::IsListening() const { return udevNotifier != nullptr || deviceDirNotifier != nullptr; }

// Without libudev compiled in, this always fails. On failure both handles are released and nulled,
// so the destructor does not free them a second time.
bool PortEvents::StartUdevMonitor() {
#ifdef KVZELMO_HAVE_LIBUDEV
    udevContext = udev_new();
    if (udevContext)
        monitor = udev_monitor_new_from_netlink(udevContext, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor)
            udev_monitor_unref(monitor);
        if (udevContext)
            udev_unref(udevContext);
        monitor = nullptr;
        udevContext = nullptr;
        return false;
    }
    udevNotifier = new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this);
    connect(udevNotifier, &QSocketNotifier::activated, this, &PortEvents::ReadUdev);
    return true;
#else
    return false;
#endif
}

void PortEvents::ReadUdev() {
#ifdef KVZELMO_HAVE_LIBUDEV
    bool adapter = false;
    // The socket does not block: this drains what is queued.
    while (udev_device* device = udev_monitor_receive_device(monitor)) {
        const char* name = udev_device_get_sysname(device);
        if (name && IsAdapterName(QFile::decodeName(name)))
            adapter = true;
        udev_device_unref(device);
    }
    if (adapter)
        Notify();
#endif
}

bool PortEvents::StartDeviceDirectoryWatch() {
    deviceDirFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (deviceDirFd < 0)
        return false;
    if (inotify_add_watch(deviceDirFd, QFile::encodeName(deviceDir).constData(), kDirectoryEvents | IN_ONLYDIR) < 0) {
        // errno is kept across close, so the caller's message shows why the watch failed.
        const int why = errno;
        close(deviceDirFd);
        deviceDirFd = -1;
        errno = why;
        return false;
    }
    deviceDirNotifier = new QSocketNotifier(deviceDirFd, QSocketNotifier::Read, this);
    connect(deviceDirNotifier, &QSocketNotifier::activated, this, &PortEvents::ReadDeviceDirectory);
    return true;
}

void PortEvents::ReadDeviceDirectory() {
    bool adapter = false;
    const bool complete = DrainInotify(deviceDirFd, [&](const inotify_event&, const QString& name) {
        if (IsAdapterName(name))
            adapter = true;
    });
    // An overflow notifies too, since the lost events may have been adapters.
    if (adapter || !complete)
        Notify();
}

// Paths are made absolute and cleaned first, so each directory and name match what inotify
// reports. The descriptor is created once, on the first non-empty set. A later empty set removes
// every watch through RearmPathWatch.
void PortEvents::WatchPaths(const QStringList& paths) {
    watchedPaths.clear();
    for (const QString& path : paths)
        watchedPaths.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (pathFd < 0 && !watchedPaths.isEmpty()) {
        pathFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (pathFd < 0) {
            std::fprintf(stderr, "kvzelmo: cannot watch the given port paths (%s); they are found by the 2 s scan "
                                 "only\n", std::strerror(errno));
            return;
        }
        pathNotifier = new QSocketNotifier(pathFd, QSocketNotifier::Read, this);
        connect(pathNotifier, &QSocketNotifier::activated, this, &PortEvents::ReadPathWatch);
    }
    RearmPathWatch();
}

// Removes every watch, then walks each path up to its nearest existing directory. Example: for
// /dev/serial/by-id/x with /dev/serial missing, /dev is watched with "serial" on the way. Once
// serial appears, the rebuild moves the watch one level down.
void PortEvents::RearmPathWatch() {
    if (pathFd < 0)
        return;
    for (auto it = pathWatch->byDescriptor.cbegin(); it != pathWatch->byDescriptor.cend(); ++it)
        inotify_rm_watch(pathFd, it.key());
    pathWatch->byDescriptor.clear();
    for (const QString& path : qAsConst(watchedPaths)) {
        // The nearest existing directory on the way to the path, and the
        // name in it that leads there.
        QString child = path;
        QString dir = ParentOf(path);
        while (dir != QLatin1String("/") && !QFileInfo(dir).isDir()) {
            child = dir;
            dir = ParentOf(dir);
        }
        const int wd = inotify_add_watch(pathFd, QFile::encodeName(dir).constData(),
                                         kDirectoryEvents | kSelfEvents | IN_ONLYDIR);
        if (wd < 0)
            continue;  // not readable: the scan's poll still looks at the path
        // Last component, e.g. "serial" for "/dev/serial".
        const QString name = child.section(QLatin1Char('/'), -1);
        Watch::Interest& interest = pathWatch->byDescriptor[wd];
        (child == path ? interest.targets : interest.onTheWay).insert(name);
    }
}

// Self events and IN_IGNORED mean the watch is gone, and a name on the way means a deeper
// directory may now exist; both rebuild and notify. A change to a target only notifies. An
// overflow does both.
void PortEvents::ReadPathWatch() {
    bool notify = false;
    bool rearm = false;
    const bool complete = DrainInotify(pathFd, [&](const inotify_event& event, const QString& name) {
        const auto it = pathWatch->byDescriptor.constFind(event.wd);
        if (it == pathWatch->byDescriptor.cend())
            return;  // a watch already replaced
        if (event.mask & (kSelfEvents | IN_IGNORED)) {
            rearm = notify = true;
        } else if (it->targets.contains(name)) {
            notify = true;
        } else if (it->onTheWay.contains(name)) {
            rearm = notify = true;
        }
    });
    if (rearm || !complete)
        RearmPathWatch();
    if (notify || !complete)
        Notify();
}

void PortEvents::Notify() {
    if (!settle->isActive())
        settle->start();
}
