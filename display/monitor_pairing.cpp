/*
 * Writes and reads a stored pairing as connector and identity fields joined by '|', and finds the
 * current monitor it names, preferring a unique identity match over the connector.
 */
#include "display/monitor_pairing.h"

#include <QStringList>

namespace {

const QChar kSeparator = QLatin1Char('|');

// Removes the separator and surrounding spaces, so no field can split into extra parts when parsed
// back.
QString Field(QString text) { return text.remove(kSeparator).trimmed(); }

}  // namespace

QString StoredPairingText(const QString& connector, const MonitorIdentity& identity) {
    // With no identity the raw connector is stored alone.
    if (identity.isEmpty())
        return connector;
    return QStringList{Field(connector), Field(identity.make), Field(identity.model), Field(identity.serial)}.join(
        kSeparator);
}

StoredPairing ParseStoredPairing(const QString& text) {
    StoredPairing pairing;
    const QStringList parts = text.split(kSeparator);
    pairing.connector = parts.value(0).trimmed();
    // Only exactly four parts carry an identity; a lone connector, or any other count, keeps just
    // the connector.
    if (parts.size() == 4)
        pairing.identity = {parts[1].trimmed(), parts[2].trimmed(), parts[3].trimmed()};
    return pairing;
}

int PairedMonitorIndex(const StoredPairing& pairing, const QVector<DisplayMonitor>& monitors) {
    QVector<int> same;
    if (!pairing.identity.isEmpty())
        for (int i = 0; i < monitors.size(); ++i)
            if (monitors[i].identity == pairing.identity)
                same.push_back(i);
    if (same.size() == 1)
        return same.first();
    // Here same holds either no monitors or two or more. An empty stored connector never matches.
    for (int i = 0; i < monitors.size(); ++i)
        if (!pairing.connector.isEmpty() && monitors[i].name == pairing.connector)
            // Among identical twins only the one on the stored connector.
            return same.isEmpty() || same.contains(i) ? i : -1;
    return -1;
}
