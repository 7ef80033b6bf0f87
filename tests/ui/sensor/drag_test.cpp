// Drag-to-map: the drop table, then real mouse drags through the X server.
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "sensor_test_util.h"

namespace {

const int64_t kIds[] = {258, 259, 260};  // A, B, K
const char* const kTexts[] = {"21000000", "31000000", "41000000"};

enum class Spot { Centre, LeftColumn, TopRow, RightEdge, BottomEdge, InsideCorner };

// Gives points on or just past the edges of the display's geometry. Because right() is x + w - 1,
// RightEdge and BottomEdge land one pixel outside the rectangle, while LeftColumn and TopRow sit
// on its first column and row. For a 100x50 display at (10,20), RightEdge is (110,44) and
// InsideCorner is (11,21).
QPoint SpotOn(const CMyDisplayBmp* d, Spot spot) {
    const QRect r = d->geometry();  // right() is x + w - 1
    switch (spot) {
    case Spot::Centre: return r.center();
    case Spot::LeftColumn: return QPoint(r.x(), r.center().y());
    case Spot::TopRow: return QPoint(r.center().x(), r.y());
    case Spot::RightEdge: return QPoint(r.x() + r.width(), r.center().y());
    case Spot::BottomEdge: return QPoint(r.center().x(), r.y() + r.height());
    case Spot::InsideCorner: return QPoint(r.x() + 1, r.y() + 1);
    }
    // Reached only for a value that is not one of the enumerators.
    return {};
}

// One row of the drop table. `stored` seeds sensorMap_ entries before displays and sensors are
// added, `dragged` and `target` index the sensor and display lists, and `spot` picks where the
// drop lands. An empty string in `links` means that sensor ends unlinked.
struct DragCase {
    const char* name;
    std::map<int, const char*> stored;  // before: sensor index -> stored display
    int sensors;
    int dragged;
    int target;  // display index
    Spot spot;
    bool taken;
    std::vector<const char*> links;           // after, per sensor ("" waiting)
    std::map<int, const char*> storedAfter;   // after, per sensor
    std::vector<bool> directionReset;         // per sensor: lastDirection became 0
};

class DropTest : public testing::TestWithParam<DragCase> {};

// Seeds the entries, adds two displays and the case's sensors, and lets Refresh pair them. It then
// calls sensorDragDown directly, with no mouse. The table expects a refusal on the sensor's own
// display and on the border column and row. A waiting sensor dropped on an occupied display must
// push the occupant into waiting, with an empty stored entry.
TEST_P(DropTest, PairsSwapsAndDisplacesAsTheTableSays) {
    const DragCase& c = GetParam();
    kvtest::HomeWindowFixture f;
    for (const auto& entry : c.stored)
        kvtest::SetIniValue(QStringLiteral("sensorMap_") + kTexts[entry.first], entry.second);
    f.AddDisplay("DP-1");
    f.AddDisplay("DP-2");
    std::vector<CMySensorBmp*> sensors;
    for (int i = 0; i < c.sensors; ++i)
        sensors.push_back(f.AddSensor(kIds[i]));
    f.Refresh();
    for (CMySensorBmp* s : sensors)
        s->lastDirection = 4;
    // A missing or unreadable file counts as empty, so a refused drop may neither create the file
    // nor change it.
    const QByteArray fileBefore = [] {
        QFile file(kConfigFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    CMyDisplayBmp* target = f.window->displayBmpList.at(c.target);
    const bool taken = f.window->sensorDragDown(SpotOn(target, c.spot), sensors[c.dragged]);

    EXPECT_EQ(taken, c.taken);
    for (int i = 0; i < c.sensors; ++i) {
        CMyDisplayBmp* d = sensors[i]->GetLinkedDisplay();
        EXPECT_EQ(d ? d->GetDisplayUIDString() : QString(), QString::fromLatin1(c.links[i])) << "sensor " << i;
        if (d) {
            EXPECT_EQ(d->GetLinkedSensor(), sensors[i]) << "sensor " << i;
            // A linked icon is expected at a fixed offset of (34, 37) from its display's top-left
            // corner.
            EXPECT_EQ(sensors[i]->pos(), d->pos() + QPoint(34, 37)) << "sensor " << i;
        }
        EXPECT_EQ(sensors[i]->lastDirection, c.directionReset[i] ? 0 : 4) << "sensor " << i;
    }
    // Links must hold both ways: any display naming a sensor must be named back by it.
    for (CMyDisplayBmp* d : f.window->displayBmpList) {
        if (d->GetLinkedSensor()) {
            EXPECT_EQ(d->GetLinkedSensor()->GetLinkedDisplay(), d);
        }
    }
    // Only refused drops compare the whole file byte for byte; taken drops are checked per key
    // below.
    if (!c.taken) {
        QFile file(kConfigFileName);
        EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), fileBefore);
    }
    for (const auto& entry : c.storedAfter)
        EXPECT_EQ(kvtest::IniValue(QStringLiteral("sensorMap_") + kTexts[entry.first]).toString(),
                  QString::fromLatin1(entry.second))
            << "sensor " << entry.first;
}

// "NOWHERE" is stored for a sensor that should wait while displays are free.
INSTANTIATE_TEST_SUITE_P(
    Table, DropTest,
    testing::Values(
        DragCase{"WaitingOntoEmpty", {{0, "NOWHERE"}}, 1, 0, 0, Spot::Centre, true, {"DP-1"}, {{0, "DP-1"}}, {true}},
        DragCase{"Swap", {}, 2, 0, 1, Spot::Centre, true, {"DP-2", "DP-1"}, {{0, "DP-2"}, {1, "DP-1"}},
                 {true, true}},
        DragCase{"WaitingDisplacesTheOccupant", {}, 3, 2, 1, Spot::Centre, true, {"DP-1", "", "DP-2"},
                 {{0, "DP-1"}, {1, ""}, {2, "DP-2"}}, {false, true, true}},
        DragCase{"MoveToEmpty", {}, 1, 0, 1, Spot::Centre, true, {"DP-2"}, {{0, "DP-2"}}, {true}},
        DragCase{"OwnDisplayRefused", {}, 1, 0, 0, Spot::Centre, false, {"DP-1"}, {{0, "DP-1"}}, {false}},
        DragCase{"LeftColumnMisses", {}, 1, 0, 1, Spot::LeftColumn, false, {"DP-1"}, {}, {false}},
        DragCase{"TopRowMisses", {}, 1, 0, 1, Spot::TopRow, false, {"DP-1"}, {}, {false}},
        DragCase{"RightEdgeMisses", {}, 1, 0, 1, Spot::RightEdge, false, {"DP-1"}, {}, {false}},
        DragCase{"BottomEdgeMisses", {}, 1, 0, 1, Spot::BottomEdge, false, {"DP-1"}, {}, {false}},
        DragCase{"FirstInnerPixelTakes", {}, 1, 0, 1, Spot::InsideCorner, true, {"DP-2"}, {{0, "DP-2"}}, {true}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// After a move to the free DP-2, DP-1 must be left with no sensor. No key anywhere in the file may
// still hold the value DP-1.
TEST(DropTest, MoveToEmptyLeavesNoEntryNamingTheOldDisplay) {
    kvtest::HomeWindowFixture f;
    CMyDisplayBmp* d1 = f.AddDisplay("DP-1");
    CMyDisplayBmp* d2 = f.AddDisplay("DP-2");
    CMySensorBmp* a = f.AddSensor(kIds[0]);
    f.Refresh();
    ASSERT_TRUE(f.window->sensorDragDown(d2->geometry().center(), a));
    EXPECT_EQ(d1->GetLinkedSensor(), nullptr);
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        EXPECT_NE(settings.value(key).toString(), "DP-1") << key.toStdString();
}

// Runs xdotool against the private server with the given arguments.
void Xdotool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    // The five-second limit fails the test if xdotool hangs. As an ASSERT inside a helper, it
    // returns from this function only, and the caller carries on.
    ASSERT_TRUE(tool.waitForFinished(5000)) << args.join(' ').toStdString();
    QTest::qWait(60);  // let the window take the events
}

// Presses at one screen point, moves there in four equal steps and releases, so the window sees a
// real drag rather than a jump.
void RealDrag(const QPoint& fromGlobal, const QPoint& toGlobal) {
    Xdotool({"mousemove", QString::number(fromGlobal.x()), QString::number(fromGlobal.y())});
    Xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        // Each step covers a quarter of the way, rounded by QPoint's division. From (0,0) to
        // (10,6) the points are (3,2), (5,3), (8,5) and (10,6), and the last step always lands
        // exactly on the target.
        const QPoint at = fromGlobal + (toGlobal - fromGlobal) * step / 4;
        Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    Xdotool({"mouseup", "1"});
}

class RealMouseDragTest : public testing::Test {
protected:
    // The window must be exposed before any xdotool event is sent. Setup also stops unless the
    // first-run pairing put the sensor on DP-1, the state both tests start from.
    void SetUp() override {
        d1 = f.AddDisplay("DP-1");
        d2 = f.AddDisplay("DP-2");
        a = f.AddSensor(kIds[0]);
        f.Refresh();
        f.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
        ASSERT_EQ(a->GetLinkedDisplay(), d1);
    }
    // The widget's centre in screen coordinates, the space xdotool moves the pointer in.
    QPoint Global(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

    kvtest::HomeWindowFixture f;
    CMyDisplayBmp* d1 = nullptr;
    CMyDisplayBmp* d2 = nullptr;
    CMySensorBmp* a = nullptr;
};

TEST_F(RealMouseDragTest, IconFollowsTheMouseAndIsPairedWhereItIsDropped) {
    const QPoint start = a->pos();
    Xdotool({"mousemove", QString::number(Global(a).x()), QString::number(Global(a).y())});
    Xdotool({"mousedown", "1"});
    // Moves by (40, 7) while the button is still down; the icon must move by exactly that amount.
    Xdotool({"mousemove", QString::number(Global(a).x() + 40), QString::number(Global(a).y() + 7)});
    EXPECT_EQ(a->pos(), start + QPoint(40, 7));  // follows while the button is held
    const QPoint target = Global(d2);
    Xdotool({"mousemove", QString::number(target.x()), QString::number(target.y())});
    Xdotool({"mouseup", "1"});

    EXPECT_EQ(a->GetLinkedDisplay(), d2);
    EXPECT_EQ(d2->GetLinkedSensor(), a);
    EXPECT_EQ(d1->GetLinkedSensor(), nullptr);
    EXPECT_EQ(a->pos(), d2->pos() + QPoint(34, 37));
    // 21000000 is the text of id 258, the only sensor here.
    EXPECT_EQ(kvtest::IniValue("sensorMap_21000000").toString(), "DP-2");
}

TEST_F(RealMouseDragTest, RefusedDropAndPlainClickLeaveTheIconWhereItWas) {
    const QPoint start = a->pos();
    // into the title band: no display there
    RealDrag(Global(a), f.window->mapToGlobal(QPoint(60, 30)));
    // A drop that finds no display must put the icon back where it started and keep its link.
    EXPECT_EQ(a->pos(), start);
    EXPECT_EQ(a->GetLinkedDisplay(), d1);

    // a click on its own display asks the window, which refuses
    Xdotool({"mousemove", QString::number(Global(a).x()), QString::number(Global(a).y())});
    Xdotool({"click", "1"});
    EXPECT_EQ(a->pos(), start);
    EXPECT_EQ(a->GetLinkedDisplay(), d1);
}

}  // namespace
