#include <gtest/gtest.h>

#include <QSharedMemory>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_work_dir.h"
#include "ui/single_instance.h"

namespace {

// The marker's key file lives in TMPDIR: a private one keeps each test apart
// from any running program and from the other tests.
class SingleInstanceTest : public testing::Test {
protected:
    QTemporaryDir tmp;
    kvtest::ScopedEnv tmpdir{"TMPDIR", tmp.path().toLocal8Bit()};
    const QString key = QStringLiteral("kvzelmoInstanceTest");
};

TEST_F(SingleInstanceTest, FirstHoldsSecondIsRefusedUntilRelease)
{
    SingleInstance first(key);
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.IsHeld());

    SingleInstance second(key);
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.IsHeld());
    // The refused attempt must not have torn down the holder's segment.
    SingleInstance third(key);
    EXPECT_FALSE(third.Acquire());

    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST_F(SingleInstanceTest, SegmentOfKilledOwnerDoesNotBlock)
{
    // A child creates the segment and dies without detaching, like a killed program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QSharedMemory segment(key);
        _exit(segment.create(1) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "child could not create the segment";

    QSharedMemory probe(key);
    ASSERT_FALSE(probe.create(1)) << "the dead owner's segment should still be there";
    ASSERT_EQ(probe.error(), QSharedMemory::AlreadyExists);

    SingleInstance next(key);
    EXPECT_TRUE(next.Acquire());
    EXPECT_TRUE(next.IsHeld());
}

}  // namespace
