// Which desktop family turns the monitors, from the session's environment
// and from what answers.
#include <gtest/gtest.h>

#include <set>

#include "display/backend_choice.h"

namespace {

// One session: answering lists the families the probe reports as answering, forced overrides the
// choice, and recognised is the expected flag.
struct Case {
    const char* what;
    const char* waylandDisplay;
    const char* currentDesktop;
    std::set<DisplayFamily> answering;
    std::optional<DisplayFamily> forced;
    DisplayFamily family;
    bool recognised;
};

TEST(FamilyChoice, FromSessionHintAndAnswers) {
    using F = DisplayFamily;
    // Without WAYLAND_DISPLAY the choice is X11 even when GNOME answers. A hint that does not
    // answer gives way to whoever does; with no hint and both KDE and GNOME answering, GNOME wins;
    // with none answering it is X11, not recognised.
    const Case cases[] = {
        {"X11 session", "", "GNOME", {F::Gnome}, std::nullopt, F::X11, true},
        {"GNOME says so and answers", "wayland-0", "ubuntu:GNOME", {F::Gnome, F::Wlroots}, std::nullopt, F::Gnome, true},
        {"KDE says so and answers", "wayland-0", "KDE", {F::Kde}, std::nullopt, F::Kde, true},
        {"sway", "wayland-1", "sway", {F::Wlroots}, std::nullopt, F::Wlroots, true},
        {"hint does not answer: whoever does", "wayland-0", "KDE", {F::Wlroots}, std::nullopt, F::Wlroots, true},
        {"no hint: GNOME first", "wayland-0", "", {F::Kde, F::Gnome}, std::nullopt, F::Gnome, true},
        {"nothing answers", "wayland-0", "weston", {}, std::nullopt, F::X11, false},
        {"forced, even outside Wayland", "", "", {}, F::Kde, F::Kde, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env;
        // The X11 cases leave WAYLAND_DISPLAY absent rather than empty.
        if (*c.waylandDisplay)
            env.insert("WAYLAND_DISPLAY", c.waylandDisplay);
        env.insert("XDG_CURRENT_DESKTOP", c.currentDesktop);
        std::vector<DisplayFamily> asked;
        // The probe records every family it is asked about and answers from the case's set.
        const FamilyChoice choice = ChooseDisplayFamily(env, c.forced, [&](DisplayFamily f) {
            asked.push_back(f);
            return c.answering.count(f) > 0;
        });
        EXPECT_EQ(choice.family, c.family) << qPrintable(choice.note);
        EXPECT_EQ(choice.recognised, c.recognised);
        // Outside Wayland, or when a family is forced, the probe must never be called.
        if (!*c.waylandDisplay || c.forced) {
            EXPECT_TRUE(asked.empty()) << "probed outside a Wayland session";
        }
    }
}

// Every family's name reads back as that family; "weston" names none.
TEST(FamilyChoice, NamesRoundTripAndUnknownOnesAreRefused) {
    for (DisplayFamily f : {DisplayFamily::X11, DisplayFamily::Wlroots, DisplayFamily::Kde, DisplayFamily::Gnome})
        EXPECT_EQ(FamilyFromName(FamilyName(f)), f);
    EXPECT_FALSE(FamilyFromName("weston"));
    // The message for an unknown compositor mentions wlroots even with an empty environment.
    EXPECT_TRUE(UnknownCompositorMessage(QProcessEnvironment()).contains("wlroots"));
}

}  // namespace
