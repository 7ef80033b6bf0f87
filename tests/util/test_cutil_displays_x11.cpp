// Monitor enumeration against a real multi-monitor X server (Xorg with the
// dummy driver), switching outputs on and off between cases.
#include "test_env.h"
#include "xrandr_tool.h"
#include "ui/cmydisplaybmp.h"
#include "util/cutil.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Describes one expected monitor: its output name and its rectangle on the virtual screen.
struct Expected {
    const char* name;
    CRect rect;
};

class DisplayEnumerationX11 : public ::testing::Test {
protected:
    // Adds a portrait mode once per suite, and only when Xorg is available. The `xrandr` result is
    // ignored, so running it again does no harm.
    static void SetUpTestSuite() {
        if (kvtest::HaveXorg())
            // A portrait mode that fits the virtual screen; fails harmlessly if already there.
            Xrandr({"--newmode", "1080x1920", "148.5", "1080", "1100", "1120", "1140", "1920", "1925", "1930", "1950"});
    }

    void SetUp() override {
        KVTEST_REQUIRE_XORG();
        ASSERT_TRUE(Reset());
    }

    // Back to DUMMY0 alone and primary, as the server started.
    static bool Reset() {
        // Stops at the first output that fails to switch off, so a partly reset server is reported
        // as false.
        for (int n = 1; n <= 3; ++n)
            if (!kvtest::DisableOutput(Display(), QStringLiteral("DUMMY%1").arg(n))) return false;
        return Xrandr({"--output", "DUMMY0", "--primary"}) == 0;
    }

    static QString Display() { return kvtest::CurrentXServer()->display(); }
    static int Xrandr(const QStringList& args) { return kvtest::RunXrandr(Display(), args); }

    // Switches on `DUMMY<output>` to the right of `DUMMY<rightOf>` in the given mode.
    static bool Enable(int output, int rightOf, const char* mode = "1920x1080") {
        return kvtest::EnableDummyOutput(Display(), output, rightOf, mode);
    }
};

TEST_F(DisplayEnumerationX11, ListsActiveMonitorsInServerOrder) {
    struct Case {
        const char* what;
        std::function<bool()> arrange;
        std::vector<Expected> monitors;
    };
    // Each case starts from `Reset()`, so no case depends on the arrangement left by an earlier
    // one.
    const std::vector<Case> cases = {
        {"only DUMMY0", [] { return true; }, {{"DUMMY0", CRect(0, 0, 1920, 1080)}}},
        {"two side by side",
         [] { return Enable(1, 0); },
         {{"DUMMY0", CRect(0, 0, 1920, 1080)}, {"DUMMY1", CRect(1920, 0, 1920, 1080)}}},
        {"portrait beside landscape",
         [] { return Enable(1, 0, "1080x1920"); },
         {{"DUMMY0", CRect(0, 0, 1920, 1080)}, {"DUMMY1", CRect(1920, 0, 1080, 1920)}}},
        {"middle one switched off",
         [] { return Enable(1, 0) && Enable(2, 1) && kvtest::DisableOutput(Display(), "DUMMY1"); },
         {{"DUMMY0", CRect(0, 0, 1920, 1080)}, {"DUMMY2", CRect(3840, 0, 1920, 1080)}}},
        {"primary listed first",
         [] { return Enable(1, 0) && Xrandr({"--output", "DUMMY1", "--primary"}) == 0; },
         {{"DUMMY1", CRect(1920, 0, 1920, 1080)}, {"DUMMY0", CRect(0, 0, 1920, 1080)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reset());
        ASSERT_TRUE(c.arrange());

        EXPECT_EQ(CUtil::GetDisplayCount(), int(c.monitors.size()));

        QWidget parent;
        // This sibling is created before enumeration. The final check requires it to remain the
        // last child, so display icons must be inserted beneath it.
        auto* sensorIcon = new QWidget(&parent);  // a sibling the display icons must stay under
        QList<CMyDisplayBmp*> icons;
        ASSERT_TRUE(CUtil::GetAllDisplays(&parent, icons));
        ASSERT_EQ(icons.size(), int(c.monitors.size()));
        for (int i = 0; i < icons.size(); ++i) {
            SCOPED_TRACE(i);
            const CMyDisplayBmp* icon = icons[i];
            const CDisplayItem* item = icon->GetDisplayItem();
            // `displayIndex` equals the position in the returned list. The name and the UID string
            // are both the output name.
            EXPECT_EQ(item->displayIndex, i);
            EXPECT_EQ(item->uidString(), c.monitors[i].name);
            EXPECT_EQ(item->displayName, c.monitors[i].name);
            EXPECT_EQ(icon->GetDisplayUIDString(), c.monitors[i].name);
            const CRect r = icon->GetDisplayRect();
            const CRect& e = c.monitors[i].rect;
            EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<int>{e.left, e.top, e.right, e.bottom}));
            EXPECT_EQ(icon->parentWidget(), &parent);
            EXPECT_FALSE(icon->isHidden());
        }
        EXPECT_EQ(parent.children().last(), sensorIcon);
    }
}

TEST_F(DisplayEnumerationX11, EveryCallClosesItsConnection) {
    ASSERT_TRUE(Enable(1, 0));
    // Counts the entries in `/proc/self/fd`. The listing's own descriptor is present in both
    // counts, so it cancels out.
    const auto openDescriptors = [] { return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size(); };
    const int before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(CUtil::GetDisplayCount(), 2);
        QWidget parent;
        QList<CMyDisplayBmp*> icons;
        CUtil::GetAllDisplays(&parent, icons);
        ASSERT_EQ(icons.size(), 2);
    }
    // Twenty rounds of counting and enumerating leave the same number of open descriptors. Any
    // connection kept open per call would show up as growth.
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
