// The harness itself: a nested server that really rotates, and servers
// that leave no process or descriptor behind.
#include "test_env.h"
#include "xrandr_tool.h"
#include "xserver.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

int OpenDescriptors() { return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size(); }

bool Reaped(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(XServerTest, XephyrRotatesAndIsReapedWithoutLeaks) {
    ASSERT_NE(kvtest::CurrentXServer(), nullptr);
    const int fdsBefore = OpenDescriptors();
    pid_t pid = -1;
    {
        QString why;
        auto nested = kvtest::XServer::StartXephyr(kvtest::CurrentXServer()->display(), &why);
        ASSERT_NE(nested, nullptr) << why.toStdString();
        pid = nested->pid();
        ASSERT_EQ(kvtest::RunXrandr(nested->display(), {"--output", "default", "--rotate", "left"}), 0);
        QString query;
        ASSERT_EQ(kvtest::RunXrandr(nested->display(), {"--query"}, &query), 0);
        // A left-rotated 1024x768 screen is 768 wide.
        EXPECT_TRUE(query.contains("current 768 x 1024")) << query.toStdString();
    }
    EXPECT_TRUE(Reaped(pid));
    EXPECT_EQ(OpenDescriptors(), fdsBefore);
}

TEST(XServerTest, ServerThatDiesAtStartIsReportedAndReaped) {
    const int fdsBefore = OpenDescriptors();
    QString why;
    // No X server listens on this display, so Xephyr gives up at once.
    auto nested = kvtest::XServer::StartXephyr(":4093", &why);
    EXPECT_EQ(nested, nullptr);
    EXPECT_TRUE(why.contains("Xephyr")) << why.toStdString();
    EXPECT_EQ(OpenDescriptors(), fdsBefore);
}

}  // namespace
