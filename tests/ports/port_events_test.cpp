// Hot-plug events: new adapter nodes in the device directory and paths given
// by hand, each reported without any poll.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ports/port_events.h"
#include "wait_until.h"

namespace {

bool Touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Lets the settle time of a burst pass, then forgets what was seen.
void Quiesce(QSignalSpy& spy) {
    kvtest::WaitUntil([] { return false; }, 200);
    spy.clear();
}

TEST(PortEventsTest, AdapterNodesInTheDeviceDirectoryAreReported) {
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    PortEvents events(nullptr, PortEvents::Source::DeviceDirectory, dev.path());
    ASSERT_TRUE(events.IsListening());
    QSignalSpy spy(&events, &PortEvents::changed);

    ASSERT_TRUE(Touch(dev.filePath("ttyUSB3")));
    ASSERT_EVENTUALLY_TRUE(spy.count() > 0);
    Quiesce(spy);

    // Other nodes come and go all the time: no scan for them.
    ASSERT_TRUE(Touch(dev.filePath("ttyS4")));
    ASSERT_TRUE(Touch(dev.filePath("null2")));
    ASSERT_TRUE(QFile::remove(dev.filePath("ttyS4")));
    kvtest::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(spy.count(), 0);

    ASSERT_TRUE(QFile::remove(dev.filePath("ttyUSB3")));
    ASSERT_EVENTUALLY_TRUE(spy.count() > 0);
}

TEST(PortEventsTest, ABurstOfNodesGivesOneReport) {
    QTemporaryDir dev;
    PortEvents events(nullptr, PortEvents::Source::DeviceDirectory, dev.path());
    QSignalSpy spy(&events, &PortEvents::changed);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Touch(dev.filePath(QString("ttyUSB%1").arg(i))));
    ASSERT_EVENTUALLY_TRUE(spy.count() > 0);
    kvtest::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(spy.count(), 1);
}

TEST(PortEventsTest, GivenPathsAreReportedAlsoWhenTheirDirectoryComesLater) {
    QTemporaryDir root;
    QTemporaryDir dev;
    PortEvents events(nullptr, PortEvents::Source::DeviceDirectory, dev.path());
    const QString byId = root.filePath("serial/by-id");
    const QString port = byId + "/usb-1a86_USB_Serial-if00-port0";
    const QString other = root.filePath("elsewhere/ttyACM0");
    events.WatchPaths({port, other});
    QSignalSpy spy(&events, &PortEvents::changed);

    // The directories appear first (as udev makes them on the first plug).
    ASSERT_TRUE(QDir().mkpath(byId));
    Quiesce(spy);
    ASSERT_TRUE(Touch(byId + "/unrelated"));
    kvtest::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(spy.count(), 0);

    ASSERT_TRUE(QFile::link("/dev/null", port));
    ASSERT_EVENTUALLY_TRUE(spy.count() > 0);
    Quiesce(spy);
    ASSERT_TRUE(QFile::remove(port));
    ASSERT_EVENTUALLY_TRUE(spy.count() > 0);

    // The directory itself goes and comes back: still watched.
    ASSERT_TRUE(QDir(root.filePath("serial")).removeRecursively());
    Quiesce(spy);
    ASSERT_TRUE(QDir().mkpath(byId));
    Quiesce(spy);
    ASSERT_TRUE(QFile::link("/dev/null", port));
    ASSERT_EVENTUALLY_TRUE(spy.count() > 0);

    ASSERT_TRUE(QDir().mkpath(root.filePath("elsewhere")));
    Quiesce(spy);
    ASSERT_TRUE(Touch(other));
    ASSERT_EVENTUALLY_TRUE(spy.count() > 0);
}

TEST(PortEventsTest, AMissingDeviceDirectoryLeavesThePollsAlone) {
    PortEvents events(nullptr, PortEvents::Source::DeviceDirectory, "/nonexistent-dev");
    EXPECT_FALSE(events.IsListening());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
