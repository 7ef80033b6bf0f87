/*
 * Keeps one XCB connection to the display named by DISPLAY and lists RandR 1.5 monitors over it,
 * adding each monitor's rotation from its CRTC and its identity from its EDID property. list()
 * asks and waits. listAhead() is pipelined: each call takes the reply to the request the previous
 * call left pending and sends a new one. Both hold one mutex and reconnect when the connection
 * breaks or DISPLAY changes. read() keeps the last full result, which listAhead reuses while every
 * monitor's name and geometry are unchanged, sparing the output and CRTC round trips.
 */
#include "display/x11_monitor_connection.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "display/edid.h"

namespace {

// XCB hands out replies as malloc'd memory for the caller to free; Reply ties that free to scope.
template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

DisplayRotation RotationOf(uint16_t rotation) {
    // The mask keeps the four rotation bits and drops the reflection bits, so a reflected 90° turn
    // still reads as Left.
    switch (rotation & 0x0F) {
    case XCB_RANDR_ROTATION_ROTATE_90: return DisplayRotation::Left;
    case XCB_RANDR_ROTATION_ROTATE_180: return DisplayRotation::Inverted;
    case XCB_RANDR_ROTATION_ROTATE_270: return DisplayRotation::Right;
    default: return DisplayRotation::Normal;
    }
}

}  // namespace

X11MonitorConnection& X11MonitorConnection::Shared() {
    // Built on first use; every caller shares this one connection and its caches.
    static X11MonitorConnection shared;
    return shared;
}

X11MonitorConnection::~X11MonitorConnection() { disconnect(); }

// Atom names, the EDID atom and the last listing belong to the old server, so all go with it; a
// pending cookie means nothing once the connection is gone.
void X11MonitorConnection::disconnect() {
    if (connection)
        xcb_disconnect(connection);
    connection = nullptr;
    root = 0;
    edidAtom = 0;
    atomNames.clear();
    lastRead.clear();
    hasPending = false;
}

void X11MonitorConnection::dropPending() {
    // XCB throws the outstanding listAhead reply away when it arrives, so it is not left queued
    // unread.
    if (hasPending)
        xcb_discard_reply(connection, pending);
    hasPending = false;
}

// Nothing is selected on this connection; drop what the server sends all clients.
void X11MonitorConnection::drainEvents() {
    // Events XCB receives would otherwise queue up for as long as the connection lives.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
}

void X11MonitorConnection::read(xcb_randr_get_monitors_reply_t* reply, DisplayMonitorList* monitors, bool reuseKnown) {
    std::vector<xcb_randr_monitor_info_t*> found;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0; xcb_randr_monitor_info_next(&it))
        found.push_back(it.data);
    std::vector<unsigned int> outputs;
    for (xcb_randr_monitor_info_t* m : found) {
        DisplayMonitor monitor;
        // Monitor names are atoms; atomName costs a round trip only for a name not seen before.
        monitor.name = m->name != XCB_ATOM_NONE ? atomName(m->name) : QString();
        monitor.geometry = QRect(m->x, m->y, m->width, m->height);
        monitors->push_back(monitor);
        // A monitor's first output carries its rotation and its EDID.
        outputs.push_back(xcb_randr_monitor_info_outputs_length(m) > 0 ? xcb_randr_monitor_info_outputs(m)[0] : 0);
    }
    const auto known = [this](const DisplayMonitor& monitor) {
        return std::find_if(lastRead.cbegin(), lastRead.cend(), [&monitor](const DisplayMonitor& last) {
            return last.name == monitor.name && last.geometry == monitor.geometry;
        });
    };
    // Reuse needs every monitor matched, so one new or moved monitor sends the whole list through
    // readOutputs.
    if (reuseKnown && std::all_of(monitors->cbegin(), monitors->cend(),
                                  [&](const DisplayMonitor& m) { return known(m) != lastRead.cend(); })) {
        for (DisplayMonitor& monitor : *monitors)
            monitor = *known(monitor);
        return;
    }
    readOutputs(outputs, monitors);
    // Only full reads refresh the cache, so reused entries keep the rotation and identity they
    // were read with.
    lastRead = *monitors;
}

bool X11MonitorConnection::connect() {
    const QByteArray wanted = qgetenv("DISPLAY");
    // A broken connection or a changed DISPLAY forces a fresh connect; xcb_connect(nullptr) reads
    // DISPLAY itself.
    if (connection && (xcb_connection_has_error(connection) || wanted != displayName))
        disconnect();
    if (connection)
        return true;
    displayName = wanted;
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        disconnect();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    // Monitor objects came with RandR 1.5; an older server has none to list.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    Reply<xcb_randr_query_version_reply_t> version(
        randr && randr->present
            ? xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr)
            : nullptr);
    // Version 1.4 is refused while 1.5 and 2.0 pass; a missing extension or a screen number beyond
    // the server's screens fails too.
    if (screens.rem <= 0 || !version ||
        (version->major_version == 1 && version->minor_version < 5) || version->major_version < 1) {
        disconnect();
        return false;
    }
    root = screens.data->root;
    // The EDID property exists only where a driver made it (not on Xvfb).
    Reply<xcb_intern_atom_reply_t> edid(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 4, "EDID"), nullptr));
    edidAtom = edid ? edid->atom : 0;
    return true;
}

void X11MonitorConnection::readOutputs(const std::vector<unsigned int>& outputs, DisplayMonitorList* monitors) {
    // All requests first, then the replies: two round trips for the whole desk.
    std::vector<xcb_randr_get_output_info_cookie_t> infos;
    std::vector<xcb_randr_get_output_property_cookie_t> edids;
    for (unsigned int output : outputs) {
        // A zero cookie sequence marks a request never sent: output 0 comes from a monitor with no
        // outputs.
        infos.push_back(output != 0 ? xcb_randr_get_output_info(connection, output, XCB_CURRENT_TIME)
                                    : xcb_randr_get_output_info_cookie_t{0});
        if (edidAtom != 0 && output != 0)
            edids.push_back(xcb_randr_get_output_property(connection, output, edidAtom, XCB_ATOM_ANY, 0, 256, 0, 0));
        else
            edids.push_back({0});
    }
    std::vector<xcb_randr_get_crtc_info_cookie_t> crtcs(outputs.size(), xcb_randr_get_crtc_info_cookie_t{0});
    for (size_t i = 0; i < outputs.size(); ++i) {
        Reply<xcb_randr_get_output_info_reply_t> info(
            infos[i].sequence != 0 ? xcb_randr_get_output_info_reply(connection, infos[i], nullptr) : nullptr);
        if (info && info->crtc != 0)
            crtcs[i] = xcb_randr_get_crtc_info(connection, info->crtc, XCB_CURRENT_TIME);
        if (edids[i].sequence == 0)
            continue;
        Reply<xcb_randr_get_output_property_reply_t> edid(
            xcb_randr_get_output_property_reply(connection, edids[i], nullptr));
        if (edid && edid->format == 8) {
            const QByteArray blob(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(edid.get())),
                                  xcb_randr_get_output_property_data_length(edid.get()));
            if (const std::optional<EdidIdentity> identity = ParseEdid(blob))
                (*monitors)[int(i)].identity = IdentityFromEdid(*identity);
        }
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (crtcs[i].sequence == 0)
            continue;
        Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(connection, crtcs[i], nullptr));
        if (crtc)
            (*monitors)[int(i)].rotation = RotationOf(crtc->rotation);
    }
}

QString X11MonitorConnection::atomName(unsigned int atom) {
    const auto known = atomNames.constFind(atom);
    if (known != atomNames.cend())
        return *known;
    Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    // A failed lookup is not cached, so the next call asks again.
    if (!reply)
        return QString();
    const QString name = QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                           xcb_get_atom_name_name_length(reply.get()));
    atomNames.insert(atom, name);
    return name;
}

bool X11MonitorConnection::list(DisplayMonitorList* monitors) {
    monitors->clear();
    std::lock_guard<std::mutex> lock(mutex);
    // A second try covers a server that went away since the last listing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connect())
            return false;
        // Dropping the pipelined request makes the next listAhead ask and wait rather than read a
        // stale answer.
        dropPending();
        drainEvents();
        Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
        if (!reply) {
            // A missing reply on a broken connection means the server went away, and the second
            // attempt's connect() reconnects; on a sound connection it is an X error and final.
            if (xcb_connection_has_error(connection))
                continue;
            return false;
        }
        read(reply.get(), monitors, false);
        return true;
    }
    return false;
}

bool X11MonitorConnection::listAhead(DisplayMonitorList* monitors) {
    monitors->clear();
    std::lock_guard<std::mutex> lock(mutex);
    if (!connect())
        return true;  // no display: no monitors, as list() says
    drainEvents();
    bool answered = false;
    if (hasPending) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(connection, pending, &reply, &error))
            return false;  // not here yet: wait for this one rather than ask again
        hasPending = false;
        Reply<xcb_randr_get_monitors_reply_t> answer(static_cast<xcb_randr_get_monitors_reply_t*>(reply));
        // An X error leaves answered false; its structure is freed either way.
        std::free(error);
        if ((answered = answer != nullptr))
            read(answer.get(), monitors, true);
    } else {
        // Nothing asked yet (the first check, or a listing came in between): answer now.
        Reply<xcb_randr_get_monitors_reply_t> answer(
            xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
        if ((answered = answer != nullptr))
            read(answer.get(), monitors, true);
    }
    if (xcb_connection_has_error(connection))
        return false;  // the next call connects again
    // The next call's request goes out now and is flushed so the server works on it in between;
    // past the error check, a request is always left pending.
    pending = xcb_randr_get_monitors(connection, root, 1).sequence;
    hasPending = true;
    xcb_flush(connection);
    return answered;
}
