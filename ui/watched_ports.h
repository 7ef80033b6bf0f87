// The ports named on the command line (--port PATH), watched besides the
// adapters the port scan finds. Each is taken for a sensor adapter whatever
// its name; it counts as plugged in while PATH names a character device,
// directly or through symbolic links (a pty, /dev/serial/by-id/...), and as
// unplugged while it does not.
#pragma once

#include <QStringList>

class WatchedPorts {
public:
    void SetPaths(const QStringList& paths);
    const QStringList& Paths() const { return paths; }
    // The watched paths that name a device right now, in the order given.
    QStringList Present() const;

private:
    QStringList paths;
};
