// The desktop session's bus, found without starting one: the address the
// session gives (DBUS_SESSION_BUS_ADDRESS), or the per-user bus socket in
// $XDG_RUNTIME_DIR. A bus is never autolaunched for kvZelmo.
#pragma once

#include <QDBusConnection>
#include <QString>

// Empty when the session has no bus.
QString SessionBusAddress();

// kvZelmo's own connection to that bus; not connected when there is none.
QDBusConnection ConnectSessionBus();
