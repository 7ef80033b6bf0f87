// A stored pairing finds its monitor by the monitor's identity first and by
// the connector when the identity cannot tell.
#include <gtest/gtest.h>

#include "display/monitor_pairing.h"

namespace {

// Identity fields: manufacturer, model name, serial.
const MonitorIdentity kLg{"GSM", "LG ULTRAFINE", "912NTAB1R234"};
const MonitorIdentity kDell{"DEL", "DELL U2415", "7MT0186F0XSL"};
// No usable serial, so two of these cannot be told apart.
const MonitorIdentity kNoSerial{"AUO", "0x123d", "0x00000000"};

// A monitor with only its connector and identity set.
DisplayMonitor On(const char* connector, MonitorIdentity identity = {}) {
    DisplayMonitor m;
    m.name = QString::fromLatin1(connector);
    m.identity = identity;
    return m;
}

// Stored text is the connector, then the identity fields, joined by '|'; an empty identity leaves
// the connector alone.
TEST(MonitorPairing, StoredTextRoundTripsAndOldConnectorOnlyTextsStillRead) {
    EXPECT_EQ(StoredPairingText("DP-1", kLg), QStringLiteral("DP-1|GSM|LG ULTRAFINE|912NTAB1R234"));
    EXPECT_EQ(StoredPairingText("DP-1", {}), QStringLiteral("DP-1"));
    // A '|' inside a field is dropped ("A|B" becomes "AB"), so the text still splits into four
    // fields.
    const StoredPairing back = ParseStoredPairing(StoredPairingText("DP-1", {"A|B", "M", "S"}));
    EXPECT_EQ(back.connector, QStringLiteral("DP-1"));
    EXPECT_EQ(back.identity, (MonitorIdentity{"AB", "M", "S"}));
    // Text without '|' reads as a connector with an empty identity.
    const StoredPairing old = ParseStoredPairing(QStringLiteral("HDMI-1"));
    EXPECT_EQ(old.connector, QStringLiteral("HDMI-1"));
    EXPECT_TRUE(old.identity.isEmpty());
}

// The expected value is the index into monitors, or -1 for none.
TEST(MonitorPairing, FindsTheMonitor) {
    const struct {
        const char* what;
        QString stored;
        QVector<DisplayMonitor> monitors;
        int expected;
    } cases[] = {
        {"connector only, as old files hold", "HDMI-1", {On("DP-1", kLg), On("HDMI-1", kDell)}, 1},
        {"connector only, gone", "HDMI-1", {On("DP-1", kLg)}, -1},
        {"identity on the same connector", StoredPairingText("DP-1", kLg), {On("DP-1", kLg), On("DP-2", kDell)}, 0},
        {"cable moved: the identity follows", StoredPairingText("DP-1", kLg), {On("DP-2", kDell), On("DP-3", kLg)}, 1},
        {"dock renumbered, other monitor now on the old name", StoredPairingText("DP-1-1", kLg),
         {On("DP-1-1", kDell), On("DP-2-1", kLg)}, 1},
        {"monitor replaced: whatever is on the connector", StoredPairingText("DP-1", kLg), {On("DP-1", kDell)}, 0},
        {"desktop gives no identity: the connector", StoredPairingText("DP-1", kLg), {On("DP-2"), On("DP-1")}, 1},
        {"twins without serial: the one on the connector", StoredPairingText("DP-2", kNoSerial),
         {On("DP-1", kNoSerial), On("DP-2", kNoSerial)}, 1},
        {"twins without serial, neither on the connector: none", StoredPairingText("DP-9", kNoSerial),
         {On("DP-1", kNoSerial), On("DP-2", kNoSerial), On("DP-9", kDell)}, -1},
        {"empty text: no pairing", QString(), {On("DP-1", kLg)}, -1},
    };
    // The identity wins over the connector: after renumbering, DP-1-1 holds the Dell and the LG on
    // DP-2-1 is chosen. With no identity match at all, the stored connector decides. Twins
    // matching twice are settled by the connector, and when neither twin is on it, the answer is
    // -1, even though DP-9 is present with a different monitor.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PairedMonitorIndex(ParseStoredPairing(c.stored), c.monitors), c.expected);
    }
}

}  // namespace
