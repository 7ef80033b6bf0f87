// The X server's active RandR monitors through one xcb connection kept for
// the program's life. A listing is then one request and its reply on the
// calling thread (monitor names are looked up once per name), where opening
// a connection for each listing costs some ten round trips. The connection
// follows DISPLAY and is made again once the server it reached is gone.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>
#include <vector>

#include "display/display_types.h"

struct xcb_connection_t;
struct xcb_randr_get_monitors_reply_t;

class X11MonitorConnection {
public:
    // The one the program shares; usable from any thread.
    static X11MonitorConnection& Shared();

    X11MonitorConnection() = default;
    ~X11MonitorConnection();
    X11MonitorConnection(const X11MonitorConnection&) = delete;
    X11MonitorConnection& operator=(const X11MonitorConnection&) = delete;

    // The active monitors in the server's order. False when no display can
    // be reached or it has no RandR monitors (RandR before 1.5).
    bool list(DisplayMonitorList* monitors);

    // For a periodic check that must not wait for the server: hands over the
    // answer to the request made by the previous call and makes the next
    // request; the first call (or the first after a list(), which makes a
    // pending answer stale) answers at once. False when the answer has not
    // come yet; true with an empty list when no display can be reached.
    bool listAhead(DisplayMonitorList* monitors);

private:
    bool connect();
    // `reuseKnown`: a monitor whose name and place are as last listed keeps
    // the rotation and identity read then, so the periodic check asks the
    // server nothing more (a turn or a new monitor on a connector comes as a
    // RandR event anyway); any other monitor has them read again.
    void read(xcb_randr_get_monitors_reply_t* reply, DisplayMonitorList* monitors, bool reuseKnown);
    void disconnect();
    QString atomName(unsigned int atom);
    // Each monitor's rotation and EDID identity, from its first output (0: none).
    void readOutputs(const std::vector<unsigned int>& outputs, DisplayMonitorList* monitors);
    void dropPending();
    void drainEvents();

    std::mutex mutex;
    xcb_connection_t* connection = nullptr;
    unsigned int root = 0;
    unsigned int edidAtom = 0;  // 0 while the server has no EDID property anywhere
    QByteArray displayName;  // the DISPLAY the connection was made for
    QHash<unsigned int, QString> atomNames;
    DisplayMonitorList lastRead;  // the last listing whose outputs were read
    bool hasPending = false;
    unsigned int pending = 0;  // sequence number of the request listAhead made
};
