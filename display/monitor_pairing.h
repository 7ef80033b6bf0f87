// How a stored pairing finds its monitor. A pairing names the connector the
// monitor was on and, where the desktop told, the monitor's own identity:
// "DP-1|GSM|LG ULTRAFINE|912NTAB1R234". Connector names change when a cable
// moves, a dock numbers its outputs anew, or between X11 and Wayland; the
// identity does not. Files from before hold the connector alone.
#pragma once

#include <QString>
#include <QVector>

#include "display/display_types.h"

struct StoredPairing {
    QString connector;
    MonitorIdentity identity;
};

// The stored text for a monitor: the connector, then the identity if any.
QString StoredPairingText(const QString& connector, const MonitorIdentity& identity);
StoredPairing ParseStoredPairing(const QString& text);

// Index of the monitor the pairing names, or -1. A monitor that carries the
// stored identity and is the only one that does wins, on whatever connector
// it is. Otherwise the monitor on the stored connector: when no identity was
// stored or no monitor carries it, whichever monitor is there; when several
// identical monitors without serial numbers carry it, the one of them there.
int PairedMonitorIndex(const StoredPairing& pairing, const QVector<DisplayMonitor>& monitors);
