// Devices mapped onto monitors on a real X server, judged by xinput:
// listing, the matrix for a listed device, layout changes, hot-plugging,
// the default pairing, giving a device back, Wayland, and --check.
#include <QTest>
#include <gtest/gtest.h>

#include "input/touch_check.h"
#include "input/touch_mapping.h"
#include "input/x11_touch_input.h"
#include "touch_fixture.h"

namespace {

using namespace kvtest;

// The lines, each behind "!" when it names a problem.
QString CheckText() {
    QStringList lines;
    // Each line that reports a problem gets a "!" prefix, so the tests can check for problems with
    // contains("!").
    for (const TouchCheckLine& line : TouchDeviceCheckLines())
        lines << (line.problem ? "!" : "") + line.text;
    return lines.join('\n');
}

std::unique_ptr<CTouchMapping> StartMapping() {
    QString why;
    std::unique_ptr<TouchInput> input = CreateTouchInput(&why);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; with no input, the mapping is still built with the reason text.
    EXPECT_TRUE(input) << why.toStdString();
    return std::make_unique<CTouchMapping>(std::move(input), why);
}

TEST_F(TouchX11Test, ListsPointersWithAMatrixAndTellsTouchscreensAndPens) {
    QString why;
    std::unique_ptr<TouchInput> input = CreateTouchInput(&why);
    ASSERT_TRUE(input);
    // Kinds are collected by name; the default of Other makes a missing touchscreen or pen fail
    // the kind check rather than match.
    QMap<QString, TouchDeviceKind> kinds;
    for (const TouchDeviceInfo& device : input->Devices())
        kinds.insert(device.name, device.kind);
    EXPECT_EQ(kinds.value(kTouchscreen, TouchDeviceKind::Other), TouchDeviceKind::Touchscreen);
    EXPECT_EQ(kinds.value(kPen, TouchDeviceKind::Other), TouchDeviceKind::Pen);
    EXPECT_TRUE(kinds.contains(kXtestPointer));
    EXPECT_EQ(kinds.value(kXtestPointer), TouchDeviceKind::Other);
    EXPECT_FALSE(kinds.contains("Virtual core XTEST keyboard"));  // keyboards are never mapped
}

struct PlacementCase {
    const char* name;
    // Passed to xrandr after DUMMY1 and DUMMY2 are both on; every case keeps DUMMY1 on.
    QStringList xrandrArgs;  // places DUMMY1 (on) and DUMMY2
};

class PlacementTest : public TouchX11Test, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, ListedDeviceGetsTheMatrixXinputGivesForItsMonitor) {
    TwoMonitors();
    // DUMMY2 is turned on as well, so a layout can put three monitors in a row before the device
    // stored for DUMMY1 is judged.
    ASSERT_TRUE(EnableDummyOutput(Display(), 2, 1));
    ASSERT_EQ(RunXrandr(Display(), GetParam().xrandrArgs), 0);
    SetTouchList("DUMMY1", kXtestPointer);
    auto mapping = StartMapping();
    EXPECT_DEVICE_ON_OUTPUT(Display(), kXtestPointer, kPen, "DUMMY1");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PlacementTest,
    testing::Values(PlacementCase{"SideBySide", {"--output", "DUMMY2", "--off"}},
                    PlacementCase{"ThreeInARow", {"--output", "DUMMY1", "--right-of", "DUMMY0"}},
                    PlacementCase{"Below", {"--output", "DUMMY2", "--off", "--output", "DUMMY1", "--below", "DUMMY0"}},
                    PlacementCase{"LeftOfPrimary", {"--output", "DUMMY1", "--left-of", "DUMMY0"}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(TouchX11Test, FollowsTheMonitorWhenTheLayoutChanges) {
    TwoMonitors();
    // The mapping keeps running while xrandr moves DUMMY1, so both listed devices must be remapped
    // without a restart.
    SetTouchList("DUMMY1", QString(kTouchscreen) + ";" + kXtestPointer);
    auto mapping = StartMapping();
    EXPECT_DEVICE_ON_OUTPUT(Display(), kTouchscreen, kPen, "DUMMY1");

    ASSERT_EQ(RunXrandr(Display(), {"--output", "DUMMY1", "--left-of", "DUMMY0"}), 0);
    EXPECT_DEVICE_ON_OUTPUT(Display(), kTouchscreen, kPen, "DUMMY1");
    EXPECT_DEVICE_ON_OUTPUT(Display(), kXtestPointer, kPen, "DUMMY1");

    // Its monitor switched off: the device covers the whole screen again.
    DisableOutput(Display(), "DUMMY1");
    // Switching the owner monitor off gives the touchscreen back to the whole screen.
    ASSERT_EVENTUALLY_TRUE(NearlyEqual(XinputMatrix(Display(), kTouchscreen), IdentityTouchMatrix()));
}

TEST_F(TouchX11Test, DeviceThatAppearsLaterIsMappedEveryTime) {
    TwoMonitors();
    SetTouchList("DUMMY1", kHotplugged);
    auto mapping = StartMapping();
    // Two rounds show that a device appearing again is mapped each time, not only the first time.
    for (int round = 0; round < 2; ++round) {
        PlugHotplugged(true);
        EXPECT_DEVICE_ON_OUTPUT(Display(), kHotplugged, kPen, "DUMMY1");
        PlugHotplugged(false);
        // XinputMatrix gives nothing once the device has gone, so each round ends only after the
        // removal is seen.
        ASSERT_EVENTUALLY_TRUE(!XinputMatrix(Display(), kHotplugged));
    }
}

TEST_F(TouchX11Test, LoneTouchscreenOfALoneMonitorStaysThereWhenASecondArrives) {
    auto mapping = StartMapping();
    // With nothing stored, one touchscreen and one monitor, the mapping writes the default pairing
    // itself.
    ASSERT_EVENTUALLY_EQ(TouchList("DUMMY0"), QString(kTouchscreen));
    // A second monitor arriving later does not undo the stored default.
    TwoMonitors();
    EXPECT_DEVICE_ON_OUTPUT(Display(), kTouchscreen, kXtestPointer, "DUMMY0");
    // The pen is nobody's by default and keeps what it had.
    EXPECT_TRUE(NearlyEqual(XinputMatrix(Display(), kPen), IdentityTouchMatrix()));
}

TEST_F(TouchX11Test, NoDefaultPairingOnceTheUserChose) {
    // An empty stored list is a user's choice: no default is written, and no device has an owner.
    SetTouchList("DUMMY0", "");
    auto mapping = StartMapping();
    mapping->RefreshNow();
    EXPECT_EQ(TouchList("DUMMY0"), QString());
    EXPECT_TRUE(mapping->Owners().isEmpty());
}

TEST_F(TouchX11Test, DeviceTakenOffItsMonitorCoversTheWholeScreenAgain) {
    TwoMonitors();
    SetTouchList("DUMMY1", kPen);
    auto mapping = StartMapping();
    EXPECT_DEVICE_ON_OUTPUT(Display(), kPen, kXtestPointer, "DUMMY1");
    // Unticking the pen removes it from DUMMY1's stored list, and its matrix goes back to the
    // identity.
    ASSERT_TRUE(mapping->SetDeviceOwner(kPen, "DUMMY1", false));
    ASSERT_EVENTUALLY_TRUE(NearlyEqual(XinputMatrix(Display(), kPen), IdentityTouchMatrix()));
    EXPECT_EQ(TouchList("DUMMY1"), QString());
}

TEST_F(TouchX11Test, WaylandSessionMapsNothing) {
    TwoMonitors();
    SetTouchList("DUMMY1", kPen);
    // WAYLAND_DISPLAY being set is enough for CreateTouchInput to refuse, and its reason mentions
    // Wayland.
    ScopedEnv wayland("WAYLAND_DISPLAY", QByteArray("wayland-0"));
    QString why;
    EXPECT_FALSE(CreateTouchInput(&why));
    EXPECT_TRUE(why.contains("Wayland"));
    // The desktop factory still returns a mapping, but an inactive one; a refresh followed by a
    // 200 ms wait shows that it writes no matrix.
    std::unique_ptr<CTouchMapping> mapping(CTouchMapping::CreateForDesktop(nullptr));
    EXPECT_FALSE(mapping->IsActive());
    mapping->RefreshNow();
    QTest::qWait(200);
    EXPECT_TRUE(NearlyEqual(XinputMatrix(Display(), kPen), IdentityTouchMatrix()));
    // Not a problem there: the compositor does the job.
    EXPECT_TRUE(CheckText().startsWith("touch and pen: not mapped by kvZelmo (Wayland")) << CheckText().toStdString();
}

TEST_F(TouchX11Test, CheckListsDevicesWithTheirMonitors) {
    TwoMonitors();
    SetTouchList("DUMMY1", kPen);
    // DUMMY0's empty list is a choice, so the touchscreen is reported with no monitor and no
    // default is taken.
    SetTouchList("DUMMY0", "");
    const QString before = CheckText();
    // Before any mapping runs, the stored owner is reported as "not mapped yet", which is not a
    // problem line; once the mapping has run, the same device is reported as "mapped".
    EXPECT_TRUE(before.contains("touch and pen: \"Test Pen\" (pen) -> DUMMY1, not mapped yet")) << before.toStdString();
    EXPECT_TRUE(before.contains("\"Test Touchscreen\" (touchscreen) -> no monitor")) << before.toStdString();
    EXPECT_FALSE(before.contains(kXtestPointer));
    EXPECT_FALSE(before.contains("!"));

    auto mapping = StartMapping();
    EXPECT_DEVICE_ON_OUTPUT(Display(), kPen, kXtestPointer, "DUMMY1");
    const QString after = CheckText();
    EXPECT_TRUE(after.contains("\"Test Pen\" (pen) -> DUMMY1, mapped")) << after.toStdString();
}

}  // namespace

namespace {

// A device whose matrix the server refuses cannot be made on a real server
// (it lists only devices that carry one): a stand-in input refuses it.
class RefusingInput : public TouchInput {
public:
    // While true, every MapDevice call fails.
    bool refuse = true;
    // Offers one pen and one monitor, and never a current matrix.
    QList<TouchDeviceInfo> Devices() override { return {{"Stubborn Pen", TouchDeviceKind::Pen}}; }
    DisplayMonitorList Monitors() override { return {{"DUMMY0", QRect(0, 0, 1920, 1080)}}; }
    bool MapDevice(const QString&, const DisplayMonitor*) override { return !refuse; }
    TouchMatrix MatrixFor(const DisplayMonitor&) override { return IdentityTouchMatrix(); }
    std::optional<TouchMatrix> CurrentMatrix(const QString&) override { return std::nullopt; }
    void StartWatching() override {}
};

// Two refreshes that both fail must send a single report, and the later success must send one
// empty report.
TEST(TouchMappingFailureTest, RefusedDeviceIsReportedOnceAndClearedWhenItMaps) {
    // Keeps this test's settings file apart from the other tests', so SetTouchList below writes to
    // a scratch file.
    TempWorkDir dir;
    SetTouchList("DUMMY0", "Stubborn Pen");
    auto input = std::make_unique<RefusingInput>();
    RefusingInput* refusing = input.get();
    CTouchMapping mapping(std::move(input), QString());
    QList<QStringList> reports;
    QObject::connect(&mapping, &CTouchMapping::failedDevicesChanged,
                     [&](const QStringList& devices) { reports.append(devices); });
    mapping.RefreshNow();
    mapping.RefreshNow();
    EXPECT_TRUE(mapping.Failed("Stubborn Pen"));
    refusing->refuse = false;
    mapping.RefreshNow();
    EXPECT_FALSE(mapping.Failed("Stubborn Pen"));
    EXPECT_EQ(reports, (QList<QStringList>{{"Stubborn Pen"}, {}}));
}

}  // namespace
