// Display record types and enumeration without any X server.
#include "temp_work_dir.h"
#include "ui/cmydisplaybmp.h"
#include "display/x11_display_backend.h"
#include "util/cutil.h"

#include <gtest/gtest.h>

namespace {

TEST(CRectTest, RightAndBottomAreOnePastTheEdge) {
    struct Case {
        int x, y, w, h, right, bottom;
    };
    // `right` is `x + w` and `bottom` is `y + h`. For example, -1920 + 1920 = 0 and -100 + 1080 =
    // 980, so negative origins also work.
    const Case cases[] = {{10, 20, 100, 50, 110, 70}, {1920, 0, 1080, 1920, 3000, 1920}, {-1920, -100, 1920, 1080, 0, 980}};
    for (const Case& c : cases) {
        const CRect r(c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
    }
    const CRect empty;
    // The OR of all four fields is zero only when every field is zero.
    EXPECT_EQ(empty.left | empty.top | empty.right | empty.bottom, 0);
}

TEST(DisplayEnumerationTest, WithoutXServerThereAreNoMonitors) {
    // Unset, and pointing at a display nobody serves.
    const std::optional<QByteArray> displays[] = {std::nullopt, QByteArray(":4093")};
    for (const auto& display : displays) {
        kvtest::ScopedEnv env("DISPLAY", display);
        EXPECT_EQ(CUtil::GetDisplayCount(), 0);
        QList<CMyDisplayBmp*> icons;
        // Enumeration still succeeds with a null parent and no server. It returns an empty list
        // rather than an error.
        EXPECT_TRUE(CUtil::GetAllDisplays(nullptr, icons));
        EXPECT_TRUE(icons.isEmpty());
        // The listing itself says why it has nothing.
        DisplayMonitorList monitors;
        const DisplayCallResult listed = X11DisplayBackend().listMonitors(&monitors, nullptr);
        EXPECT_FALSE(listed.ok);
        EXPECT_TRUE(monitors.isEmpty());
        // The failure text names the cause: the unset variable, or the display that could not be
        // opened.
        EXPECT_TRUE(listed.failure.contains(display ? QString("cannot open X display \":4093\"")
                                                    : QString("DISPLAY is not set")))
            << listed.failure.toStdString();
    }
}

}  // namespace
