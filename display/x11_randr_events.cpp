#include "display/x11_randr_events.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/randr.h>
#include <xcb/xcb.h>

X11RandrEvents::X11RandrEvents(QObject* parent) : QObject(parent) {
    if (!QX11Info::isPlatformX11())
        return;
    xcb_connection_t* connection = QX11Info::connection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return;
    firstEvent = randr->first_event;
    // Qt selects the same events for its own screen list; the mask replaces
    // the connection's one, so it must keep all of Qt's.
    xcb_randr_select_input(connection, QX11Info::appRootWindow(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11RandrEvents::~X11RandrEvents() {
    if (isActive() && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11RandrEvents::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & ~0x80;
    if (type == firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == firstEvent + XCB_RANDR_NOTIFY)
        emit monitorsChanged();
    return false;  // Qt still needs them for its own screens
}
