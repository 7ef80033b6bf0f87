// A turn's outcome raises its message, and a later outcome leaves only what
// still holds: a turn that works takes back every message of the turns that
// failed before it, whichever way they failed, for xrandr and for each
// Wayland desktop's tool or call.
#include <gtest/gtest.h>

#include <memory>

#include "e2e_util.h"
#include "message_test_util.h"

namespace {

using Kind = DisplayCallResult::Kind;

// A single turn as reported: the tool that ran it and how it ended. Result turns it into the
// DisplayCallResult the window receives.
struct Outcome {
    const char* tool;  // empty: Mutter's D-Bus call
    Kind kind;
};

// Says which outcome's message should remain after both are reported: none, the earlier one's, or
// the later one's.
enum class Left { None, Earlier, Later };

// A single row of the table. Its name becomes the test name through PrintTo and through the
// instantiation's name generator.
struct SequenceCase {
    const char* name;
    Outcome earlier;
    Outcome later;
    Left left;  // whose message is up after both
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Done yields Success, and every other kind yields a Failure with a fixed reason and that kind.
// Only ToolFailed also gets exit status 1 and an X error line. The tool name is copied as given,
// so the empty Mutter tool stays empty.
DisplayCallResult Result(const Outcome& o) {
    DisplayCallResult r = o.kind == Kind::Done ? DisplayCallResult::Success()
                                               : DisplayCallResult::Failure(QStringLiteral("why"), o.kind);
    r.tool = QString::fromLatin1(o.tool);
    if (o.kind == Kind::ToolFailed) {
        r.exitStatus = 1;
        r.firstErrorLine = QStringLiteral("X Error of failed request:  BadMatch");
    }
    return r;
}

// The messages a window shows beyond those it had before the outcomes.
QStringList MessagesAfter(const std::vector<Outcome>& outcomes) {
    // Each call builds a fresh window, so one run of outcomes never sees messages from another.
    kvtest::RecordingXrandr xrandr;
    kvtest::E2eWindow w(xrandr.Dir());
    // Messages the window already shows at start are noted, so only the ones the outcomes add are
    // returned.
    QStringList before;
    for (const ErrorMessageList::Entry& entry : w.window->errorMessages().entries())
        before << entry.text;
    for (const Outcome& o : outcomes)
        w.window->reportRotationOutcome(Result(o));
    QStringList added;
    for (const ErrorMessageList::Entry& entry : w.window->errorMessages().entries())
        if (!before.contains(entry.text))
            added << entry.text;
    return added;
}

class OutcomeSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(OutcomeSequence, LaterOutcomeLeavesOnlyWhatStillHolds) {
    const SequenceCase& c = GetParam();
    // The earlier outcome on its own is the reference for Left::Earlier. The assert also checks
    // that every earlier kind in the table raises exactly one message.
    const QStringList earlierAlone = MessagesAfter({c.earlier});
    ASSERT_EQ(earlierAlone.size(), 1) << "the earlier outcome raises one message";
    // Left::Later takes whatever the later outcome raises on its own in a fresh window, so no
    // message text is spelled out here. For example, TimedOut followed by ToolFailed must leave
    // exactly what ToolFailed alone leaves.
    const QStringList expected = c.left == Left::None      ? QStringList()
                                 : c.left == Left::Earlier ? earlierAlone
                                                           : MessagesAfter({c.later});
    EXPECT_EQ(MessagesAfter({c.earlier, c.later}), expected);
}

// Done after any failure clears everything. A later failure of another kind replaces the earlier
// message. Cancelled after a timeout keeps the timeout's message.
INSTANTIATE_TEST_SUITE_P(
    Table, OutcomeSequence,
    testing::Values(
        SequenceCase{"XrandrTimeOutThenGoodTurn", {"xrandr", Kind::TimedOut}, {"xrandr", Kind::Done}, Left::None},
        SequenceCase{"XrandrMissingThenGoodTurn", {"xrandr", Kind::ToolMissing}, {"xrandr", Kind::Done}, Left::None},
        SequenceCase{"XrandrFailedThenGoodTurn", {"xrandr", Kind::ToolFailed}, {"xrandr", Kind::Done}, Left::None},
        SequenceCase{"XrandrTimeOutThenFailure", {"xrandr", Kind::TimedOut}, {"xrandr", Kind::ToolFailed}, Left::Later},
        SequenceCase{"XrandrFailureThenTimeOut", {"xrandr", Kind::ToolFailed}, {"xrandr", Kind::TimedOut}, Left::Later},
        SequenceCase{"XrandrTimeOutThenClosingDown", {"xrandr", Kind::TimedOut}, {"xrandr", Kind::Cancelled},
                     Left::Earlier},
        SequenceCase{"WlrRandrTimeOutThenGoodTurn", {"wlr-randr", Kind::TimedOut}, {"wlr-randr", Kind::Done},
                     Left::None},
        SequenceCase{"WlrRandrMissingThenTimeOut", {"wlr-randr", Kind::ToolMissing}, {"wlr-randr", Kind::TimedOut},
                     Left::Later},
        SequenceCase{"KscreenFailedThenGoodTurn", {"kscreen-doctor", Kind::ToolFailed},
                     {"kscreen-doctor", Kind::Done}, Left::None},
        SequenceCase{"MutterCallFailedThenGoodTurn", {"", Kind::CallFailed}, {"", Kind::Done}, Left::None}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

}  // namespace
