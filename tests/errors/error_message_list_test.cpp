// The message list's bookkeeping (what to log, in which order to show) and
// which message a failed port session calls for.
#include <QSet>
#include <cerrno>
#include <gtest/gtest.h>

#include "ui/error_message_list.h"
#include "ui/error_messages.h"
#include "ui/port_failure_message.h"

namespace {

using Change = ErrorMessageList::Change;

// The codes in the list's shown order, newest first.
QList<int> Codes(const ErrorMessageList& list) {
    QList<int> codes;
    for (const ErrorMessageList::Entry& entry : list.entries())
        codes << entry.code;
    return codes;
}

// add answers Added for a new code, None for the same code with the same text, and Updated for a
// new text under a known code, which keeps its place. A removed code added again counts as new and
// goes to the front: {30, 13, 1} becomes {13, 30, 1}.
TEST(ErrorMessageList, NewestFirstAndEachChangeReportedOnce) {
    ErrorMessageList list;
    EXPECT_EQ(list.add(1, "a"), Change::Added);
    EXPECT_EQ(list.add(13, "b"), Change::Added);
    EXPECT_EQ(list.add(30, "c"), Change::Added);
    EXPECT_EQ(Codes(list), (QList<int>{30, 13, 1}));

    EXPECT_EQ(list.add(13, "b"), Change::None);  // seen again: nothing to log
    EXPECT_EQ(list.add(13, "b2"), Change::Updated);
    EXPECT_EQ(Codes(list), (QList<int>{30, 13, 1})) << "an update keeps its place";
    EXPECT_EQ(list.entries().at(1).text, "b2");

    // remove hands back the text it dropped; removing the same code a second time returns false.
    QString removed;
    EXPECT_TRUE(list.remove(13, &removed));
    EXPECT_EQ(removed, "b2");
    EXPECT_FALSE(list.remove(13));
    EXPECT_FALSE(list.contains(13));
    EXPECT_EQ(list.add(13, "b"), Change::Added);
    EXPECT_EQ(Codes(list), (QList<int>{13, 30, 1}));

    // clear returns the entries it dropped, all three here, and leaves the list empty.
    const QList<ErrorMessageList::Entry> cleared = list.clear();
    EXPECT_EQ(cleared.size(), 3);
    EXPECT_TRUE(list.isEmpty());
}

// Each code needs a nonempty text, and no two codes may share one: the set of texts must be as
// large as the code list. A code outside it, 12345, gives an empty text.
TEST(ErrorMessageTexts, EveryCodeHasItsOwnText) {
    const int codes[] = {kNoSensorFoundCode,   kConfigWriteErrorCode, kPortNoPermissionCode, kPortBusyCode,
                         kPortOpenFailedCode,  kBrlttyCode,           kNoSensorAnswersCode,  kXrandrMissingCode,
                         kXrandrFailedCode,    kXrandrTimedOutCode,   kWaylandSessionCode};
    QSet<QString> texts;
    for (int code : codes) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(ErrorMessageText(code).isEmpty());
        texts.insert(ErrorMessageText(code));
    }
    EXPECT_EQ(texts.size(), static_cast<int>(std::size(codes)));
    EXPECT_EQ(ErrorMessageText(kConfigWriteErrorCode), QStringLiteral("配置文件无法写入错误!"));
    EXPECT_EQ(ErrorMessageText(kNoSensorFoundCode), QStringLiteral("尚未发现Zelmo传感器"));
    EXPECT_TRUE(ErrorMessageText(kPortNoPermissionCode).contains("dialout"));
    EXPECT_EQ(ToolMissingText(DisplayFamily::X11), QStringLiteral("找不到xrandr, 无法旋转显示器: 请安装x11-xserver-utils"));
    EXPECT_EQ(ToolMissingText(DisplayFamily::Kde), QStringLiteral("找不到kscreen-doctor, 无法旋转显示器: 请安装libkf5screen-bin"));
    EXPECT_EQ(ToolTimedOutText(DisplayFamily::X11), QStringLiteral("xrandr在30秒内没有结束"));
    EXPECT_TRUE(ErrorMessageText(12345).isEmpty());
}

// Open failures with EACCES or EPERM pick the permission message and EBUSY the busy one; ENOENT,
// EIO and ENOTTY at line setup pick the general open failure. Read and write failures and
// Step::None give 0, which means no message.
TEST(PortFailureCode, ReasonPicksTheMessage) {
    using Step = SerialFailure::Step;
    struct Case {
        SerialFailure failure;
        int code;
    };
    const Case cases[] = {
        {{Step::None, 0}, 0},
        {{Step::Open, EACCES}, kPortNoPermissionCode},
        {{Step::Open, EPERM}, kPortNoPermissionCode},
        {{Step::Open, EBUSY}, kPortBusyCode},
        {{Step::Open, ENOENT}, kPortOpenFailedCode},
        {{Step::Open, EIO}, kPortOpenFailedCode},
        {{Step::LineSetup, ENOTTY}, kPortOpenFailedCode},
        {{Step::NoAnswer, 0}, kNoSensorAnswersCode},
        {{Step::Read, EIO}, 0},   // unplugged: the scan notices the port is gone
        {{Step::Write, EIO}, 0},
    };
    for (const Case& c : cases) {
        // Step times 1000 plus errno tells the cases apart in a failure's trace.
        SCOPED_TRACE(static_cast<int>(c.failure.step) * 1000 + c.failure.error);
        EXPECT_EQ(PortFailureCode(c.failure), c.code);
    }
}

}  // namespace
