#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <vector>

#include "test_env.h"
#include "ui/csensoritem.h"
#include "window_fixture.h"
#include "xrandr_tool.h"
#include "wait_until.h"

namespace {

QStringList DisplayUids(const KVHomeWindow& w)
{
    QStringList uids;
    for (const CMyDisplayBmp* d : w.displayBmpList)
        uids << d->GetDisplayUIDString();
    return uids;
}

// The server is shared by the whole binary: leave only DUMMY0 on afterwards.
struct SecondOutputOff {
    QString display;
    ~SecondOutputOff() { kvtest::DisableOutput(display, QStringLiteral("DUMMY1")); }
};

TEST_F(HomeWindowTest, MonitorCountChangeRebuildsIconsAndRepairsFromTheSavedMap)
{
    KVTEST_REQUIRE_XORG();
    const QString display = kvtest::CurrentXServer()->display();
    SecondOutputOff restore{display};

    const int64_t first = 0x11;
    const int64_t second = 0x22;
    WriteSettings("[General]\nsensorMap_" + SensorIdString(second).toUtf8() + "=DUMMY1\n");
    AddSensor(first);
    AddSensor(second);
    KVHomeWindow& w = Window();

    // First tick: one monitor, so the first sensor takes it and the second,
    // whose display is absent, waits.
    w.refreshDisplayItems();
    ASSERT_EQ(DisplayUids(w), QStringList{"DUMMY0"});
    ASSERT_EQ(w.sensorBmpList.size(), 2);
    EXPECT_EQ(w.sensorBmpList[0]->GetLinkedDisplay(), w.displayBmpList[0]);
    EXPECT_EQ(w.sensorBmpList[1]->GetLinkedDisplay(), nullptr);
    EXPECT_EQ(w.sensorBmpList[1]->pos(), QPoint(410, 87));

    // Unchanged count: the very same objects and links.
    const QList<CMyDisplayBmp*> displaysBefore = w.displayBmpList;
    const QList<CMySensorBmp*> sensorsBefore = w.sensorBmpList;
    w.refreshDisplayItems();
    EXPECT_EQ(w.displayBmpList, displaysBefore);
    EXPECT_EQ(w.sensorBmpList, sensorsBefore);
    EXPECT_EQ(w.sensorBmpList[0]->GetLinkedDisplay(), w.displayBmpList[0]);

    // A second monitor comes on: every icon is rebuilt and both sensors pair.
    std::vector<QPointer<QWidget>> old;
    for (QWidget* icon : displaysBefore)
        old.emplace_back(icon);
    for (QWidget* icon : sensorsBefore)
        old.emplace_back(icon);
    ASSERT_TRUE(kvtest::EnableDummyOutput(display, 1, 0));
    w.refreshDisplayItems();

    ASSERT_EQ(DisplayUids(w), (QStringList{"DUMMY0", "DUMMY1"}));
    // Old sensor icons go from the event loop (their menu might be open).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& icon : old)
        EXPECT_TRUE(icon.isNull()) << "an icon of before the change survived";
    ASSERT_EQ(w.sensorBmpList.size(), 2);
    EXPECT_EQ(w.sensorBmpList[0]->GetIDString(), SensorIdString(first));
    EXPECT_EQ(w.sensorBmpList[1]->GetIDString(), SensorIdString(second));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CMySensorBmp* sensor = w.sensorBmpList[i];
        CMyDisplayBmp* shown = w.displayBmpList[i];
        EXPECT_EQ(sensor->GetLinkedDisplay(), shown);
        EXPECT_EQ(shown->GetLinkedSensor(), sensor);
        EXPECT_EQ(sensor->pos(), shown->pos() + QPoint(34, 37));
        EXPECT_TRUE(sensor->isVisibleTo(&w));
    }

    // It goes off again: the second sensor is back in the waiting row.
    ASSERT_TRUE(kvtest::DisableOutput(display, QStringLiteral("DUMMY1")));
    w.refreshDisplayItems();
    ASSERT_EQ(DisplayUids(w), QStringList{"DUMMY0"});
    EXPECT_EQ(w.sensorBmpList[1]->GetLinkedDisplay(), nullptr);
    EXPECT_EQ(w.sensorBmpList[1]->pos(), QPoint(410, 87));
}

TEST_F(HomeWindowTest, RandrEventsAloneBringMonitorChangesToThePanel)
{
    KVTEST_REQUIRE_XORG();
    const QString display = kvtest::CurrentXServer()->display();
    SecondOutputOff restore{display};
    // A window of its own: the fixture's one has the change events cut off.
    KVHomeWindow w;
    w.comPortCheckTimer->stop();
    w.displayRefreshTimer->stop();
    w.refreshDisplayItems();
    ASSERT_EQ(DisplayUids(w), QStringList{"DUMMY0"});

    ASSERT_TRUE(kvtest::EnableDummyOutput(display, 1, 0));
    ASSERT_EVENTUALLY_EQ(DisplayUids(w), (QStringList{"DUMMY0", "DUMMY1"}));
    ASSERT_TRUE(kvtest::DisableOutput(display, QStringLiteral("DUMMY1")));
    ASSERT_EVENTUALLY_EQ(DisplayUids(w), QStringList{"DUMMY0"});
}

// A monitor made with --setmonitor comes with no RandR event: only the
// periodic check sees it, answering one tick after it asked the server.
TEST_F(HomeWindowTest, PeriodicCheckSeesWhatNoEventReports)
{
    const QString display = kvtest::CurrentXServer()->display();
    KVHomeWindow w;
    w.comPortCheckTimer->stop();
    w.displayRefreshTimer->setInterval(50);
    ASSERT_EVENTUALLY_EQ(DisplayUids(w).size(), 1);
    const QString first = DisplayUids(w).value(0);

    struct Removed {
        QString display;
        ~Removed() { kvtest::RunXrandr(display, {"--delmonitor", "ZELMO-HALF"}); }
    } removed{display};
    ASSERT_EQ(kvtest::RunXrandr(display, {"--setmonitor", "ZELMO-HALF", "960/254x1080/286+0+0", "none"}), 0);
    ASSERT_EVENTUALLY_EQ(DisplayUids(w).size(), 2);
    EXPECT_TRUE(DisplayUids(w).contains("ZELMO-HALF"));
    ASSERT_EQ(kvtest::RunXrandr(display, {"--delmonitor", "ZELMO-HALF"}), 0);
    ASSERT_EVENTUALLY_EQ(DisplayUids(w), QStringList{first});
}

}  // namespace
