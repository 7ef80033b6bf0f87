// The tools' own listings, as the real tools print them (wlr-randr 0.2 and
// 0.4, kscreen-doctor 5.27), turned into monitors.
#include <gtest/gtest.h>

#include "display/kde_display_backend.h"
#include "display/wlroots_display_backend.h"

namespace {

// One expected monitor; the identity defaults to empty, which is what the KDE listing is compared
// against.
struct Expect {
    const char* name;
    QRect geometry;
    DisplayRotation rotation;
    MonitorIdentity identity = {};
};

// Compares in order; the size assertion returns early, so the indexing below never runs past
// either list.
void ExpectMonitors(const DisplayMonitorList& got, const std::vector<Expect>& want) {
    ASSERT_EQ(got.size(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[int(i)].name, want[i].name);
        EXPECT_EQ(got[int(i)].geometry, want[i].geometry);
        EXPECT_EQ(got[int(i)].rotation, want[i].rotation);
        EXPECT_EQ(got[int(i)].identity, want[i].identity);
    }
}

// Disabled DP-2 is dropped and the rest come out sorted by position x: 0, 600, 3200, 3968.
// HDMI-A-1's 1920x1200 at scale 2 is 960x600, and transform 90 swaps it to 600x960 with rotation
// Left. flipped-270 reads as Right, with the sides swapped. Outputs without Make, Model and Serial
// lines take their quoted description as the middle identity field; DP-1 takes its three lines
// instead.
TEST(WlrRandrListing, EnabledOutputsByPositionWithTurnedAndScaledSizes) {
    const QByteArray text = R"wlr(HEADLESS-3 "Headless output 3"
  Enabled: yes
  Modes:
    1024x768 px, 60.000000 Hz (current)
  Position: 3200,0
  Transform: flipped-270
  Scale: 1.000000
HDMI-A-1 "Dell Inc. DELL U2415 7MT0186"
  Physical size: 520x320 mm
  Enabled: yes
  Modes:
    1920x1200 px, 59.950001 Hz (preferred, current)
    1600x1200 px, 60.000000 Hz
  Position: 0,0
  Transform: 90
  Scale: 2.000000
DP-2 "off"
  Enabled: no
  Modes:
    1920x1080 px, 60.000000 Hz (preferred)
  Position: 0,0
  Transform: normal
  Scale: 1.000000
HEADLESS-2 "Headless output 2"
  Enabled: yes
  Modes:
    1280x720 px, 60.000000 Hz (current)
  Position: 600,0
  Transform: 180
  Scale: 1.000000
DP-1 "LG Electronics LG ULTRAFINE 912NTAB1R234 (DP-1)"
  Make: LG Electronics
  Model: LG ULTRAFINE
  Serial: 912NTAB1R234
  Enabled: yes
  Modes:
    1920x1080 px, 60.000000 Hz (current)
  Position: 3968,0
  Transform: normal
  Scale: 1.000000
)wlr";
    ExpectMonitors(WlrootsDisplayBackend::ParseListing(text),
                   {{"HDMI-A-1", QRect(0, 0, 600, 960), DisplayRotation::Left, {"", "Dell Inc. DELL U2415 7MT0186", ""}},
                    {"HEADLESS-2", QRect(600, 0, 1280, 720), DisplayRotation::Inverted, {"", "Headless output 2", ""}},
                    {"HEADLESS-3", QRect(3200, 0, 768, 1024), DisplayRotation::Right, {"", "Headless output 3", ""}},
                    {"DP-1", QRect(3968, 0, 1920, 1080), DisplayRotation::Normal,
                     {"LG Electronics", "LG ULTRAFINE", "912NTAB1R234"}}});
    // Text with no output blocks, such as an error message, gives an empty list.
    EXPECT_TRUE(WlrootsDisplayBackend::ParseListing("failed to connect to display\n").isEmpty());
}

// Disabled Virtual-1 and unconnected DP-3 are dropped. Virtual-0's 3840x2160 at scale 2 becomes
// 1920x1080 and, though listed second, comes first by position. Rotation 8 is Right; Virtual-2's
// size is kept as listed.
TEST(KScreenDoctorListing, ConnectedEnabledOutputsWithTheirRotation) {
    const QByteArray json = R"({"features": 247, "outputs": [
      {"name": "Virtual-2", "enabled": true, "connected": true, "pos": {"x": 3840, "y": 0},
       "size": {"width": 1080, "height": 1920}, "rotation": 8, "scale": 1},
      {"name": "Virtual-0", "enabled": true, "connected": true, "pos": {"x": 0, "y": 0},
       "size": {"width": 3840, "height": 2160}, "rotation": 1, "scale": 2},
      {"name": "Virtual-1", "enabled": false, "connected": true, "pos": {"x": 1920, "y": 0},
       "size": {"width": 1920, "height": 1080}, "rotation": 1, "scale": 1},
      {"name": "DP-3", "enabled": true, "connected": false, "pos": {"x": 0, "y": 0},
       "size": {"width": 1920, "height": 1080}, "rotation": 1, "scale": 1}]})";
    DisplayMonitorList monitors;
    ASSERT_TRUE(KdeDisplayBackend::ParseListing(json, &monitors));
    ExpectMonitors(monitors, {{"Virtual-0", QRect(0, 0, 1920, 1080), DisplayRotation::Normal},
                              {"Virtual-2", QRect(3840, 0, 1080, 1920), DisplayRotation::Right}});
    // Text that is not JSON is refused with false.
    EXPECT_FALSE(KdeDisplayBackend::ParseListing("Output with name X not found.", &monitors));
}

}  // namespace
