// The sensor configuration dialog against a real sensor icon, real clicks and
// the settings file in a temporary working directory.
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "dialog_test_util.h"
#include "temp_work_dir.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ui/kvhomewindow.h"
#include "ui/kvsensorconfigdlg.h"

namespace {

// Bytes 1, 5, 10, 30, 50, 100, 200, 0 (least significant first).
constexpr int64_t kDeviceId = 0x00C864321E0A0501LL;
// The id string SetUp checks against SensorIdString: kDeviceId's bytes in decimal, one after
// another, least significant first (1,5,10,30,50,100,200,0). Both per-sensor keys below are built
// from it.
const QString kId = QStringLiteral("151030501002000");
const QString kSideKey = kId + "_pasteOnSideType";
const QString kOrientationKey = kId + "_pasteOrientationType";
// The orientation button's size and icon size. Pictures are rendered at this size so they compare
// pixel for pixel.
const QSize kIconSize(121, 111);

// Renders the resource picture for an orientation. Callers pass only 0 to 3, the indexes of paths.
QImage Picture(int orientation)
{
    static const char* const paths[] = {":/image/sensorSettingIcon.png", ":/image/sensorSettingIcon_1.png",
                                        ":/image/sensorSettingIcon_2.png", ":/image/sensorSettingIcon_3.png"};
    return QIcon(QString::fromUtf8(paths[orientation])).pixmap(kIconSize).toImage();
}

// Replaces the settings file in the current working directory. An ASSERT failure here returns only
// from this helper, not from the test.
void WriteIni(const QByteArray& text)
{
    QFile file(QString::fromUtf8(kConfigFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Builds settings text storing both mounting keys. For example, (1, 2) gives side 1 and
// orientation 2 under [General].
QByteArray StoredMounting(int side, int orientation)
{
    return QStringLiteral("[General]\n%1=%2\n%3=%4\n")
        .arg(kSideKey)
        .arg(side)
        .arg(kOrientationKey)
        .arg(orientation)
        .toUtf8();
}

// Each test gets its own temporary working directory, so settings files never leak between tests.
// host parents the sensor icons, and param describes the sensor they show.
class SensorConfigDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        param.instanceNumber = 1;
        param.deviceId = kDeviceId;
        param.modelCode = 7;
        // Guards the key constants: if the program's id string differed, every file check would
        // look at the wrong keys.
        ASSERT_EQ(SensorIdString(kDeviceId), kId);
    }

    // The icon reads its record's mounting from the file, so store first.
    CMySensorBmp* MakeSensor() { return new CMySensorBmp(&host, &param); }

    static QPushButton* Button(KVSensorConfigDlg& dlg)
    {
        return dlg.findChild<QPushButton*>("orientationImageButton");
    }
    static QCheckBox* Back(KVSensorConfigDlg& dlg) { return dlg.findChild<QCheckBox*>("pasteOnBackSideCheck"); }
    static QCheckBox* Front(KVSensorConfigDlg& dlg) { return dlg.findChild<QCheckBox*>("pasteOnFrontSideCheck"); }

    // Clicks through QTest need an exposed window, so tests that click call this first.
    static void Show(KVSensorConfigDlg& dlg)
    {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    kvtest::TempWorkDir work;
    QWidget host;
    RegDeviceParam param;
};

TEST_F(SensorConfigDlgTest, BuildsTheFormWithAShortIdentityInTheTitle)
{
    KVSensorConfigDlg dlg(&host, MakeSensor());
    EXPECT_EQ(dlg.objectName(), "KVSensorConfigDlg");
    EXPECT_EQ(dlg.size(), QSize(412, 307));
    EXPECT_EQ(dlg.windowModality(), Qt::WindowModal);
    // The title shows the first four characters of kId.
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("传感器ID：1510"));

    struct Expected {
        const char* name;
        const char* parent;
        QRect geometry;
        QString text;
    };
    const Expected form[] = {
        {"groupBox", "KVSensorConfigDlg", {10, 10, 391, 171}, QStringLiteral("上下左右向设置")},
        {"label", "groupBox", {140, 140, 111, 31}, QStringLiteral("点击图标调整朝向")},
        {"orientationImageButton", "groupBox", {130, 32, 121, 111}, QString()},
        {"groupBox_2", "KVSensorConfigDlg", {10, 190, 391, 101}, QStringLiteral("前后向设置")},
        {"pasteOnBackSideCheck", "groupBox_2", {60, 50, 86, 28}, QStringLiteral("贴在后面")},
        {"pasteOnFrontSideCheck", "groupBox_2", {220, 50, 86, 28}, QStringLiteral("贴在前面")},
    };
    // Each widget is checked for its parent, geometry and visible text. Group boxes give their
    // title, labels and buttons their text, and the picture button has none.
    for (const Expected& e : form) {
        SCOPED_TRACE(e.name);
        auto* w = dlg.findChild<QWidget*>(e.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), e.parent);
        EXPECT_EQ(w->geometry(), e.geometry);
        QString text;
        if (auto* box = qobject_cast<QGroupBox*>(w))
            text = box->title();
        else if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        EXPECT_EQ(text, e.text);
    }
    EXPECT_EQ(Button(dlg)->iconSize(), kIconSize);
}

TEST_F(SensorConfigDlgTest, ShowsTheStoredMounting)
{
    struct Case {
        const char* what;
        QByteArray stored;  // empty: no settings file
        bool front;
        int picture;  // -1: the button has no picture
    };
    // Side 0 is back and any other side is front. Orientations outside 0 to 3 leave the button
    // without a picture.
    const Case cases[] = {
        {"nothing stored", {}, false, 0},
        {"front, picture 2", StoredMounting(1, 2), true, 2},
        {"any side but 0 is front", StoredMounting(5, 3), true, 3},
        {"back, picture 1", StoredMounting(0, 1), false, 1},
        {"orientation out of range", StoredMounting(0, 7), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so an earlier case's file cannot show through; an empty
        // stored value means no file at all.
        kvtest::TempWorkDir dir;
        if (!c.stored.isEmpty())
            WriteIni(c.stored);
        KVSensorConfigDlg dlg(&host, MakeSensor());
        EXPECT_EQ(Front(dlg)->isChecked(), c.front);
        EXPECT_EQ(Back(dlg)->isChecked(), !c.front);
        if (c.picture < 0) {
            EXPECT_TRUE(Button(dlg)->icon().isNull());
        } else {
            ASSERT_FALSE(Picture(c.picture).isNull());
            EXPECT_EQ(Button(dlg)->icon().pixmap(kIconSize).toImage(), Picture(c.picture));
        }
        // Opening stores nothing.
        EXPECT_EQ(kvtest::ReadIniBytes(), c.stored);
    }
}

// Each click adds one and wraps after 3, so 3 goes to 0. A stored 7 restarts at 0. A stored -2
// counts up to -1, which has no picture, then to 0.
TEST_F(SensorConfigDlgTest, PictureClicksCycleAndSaveEachStep)
{
    struct Case {
        const char* what;
        QByteArray stored;
        std::vector<int> afterEachClick;
    };
    const Case cases[] = {
        {"from nothing stored, four clicks come back", {}, {1, 2, 3, 0}},
        {"from 3, four clicks come back", StoredMounting(1, 3), {0, 1, 2, 3}},
        {"too large restarts at 0", StoredMounting(0, 7), {0}},
        {"negative counts up to 0", StoredMounting(0, -2), {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::TempWorkDir dir;
        if (!c.stored.isEmpty())
            WriteIni(c.stored);
        CMySensorBmp* sensor = MakeSensor();
        KVSensorConfigDlg dlg(&host, sensor);
        Show(dlg);
        // The side must survive every click unchanged. When none was stored, the click writes 0,
        // the default read here.
        const QString side = kvtest::ReadIniFile().value(kSideKey, "0");
        for (int expected : c.afterEachClick) {
            SCOPED_TRACE(expected);
            // Set before each click so the test can see the save reset it to 0.
            sensor->lastDirection = 3;
            QTest::mouseClick(Button(dlg), Qt::LeftButton);
            const auto ini = kvtest::ReadIniFile();
            EXPECT_EQ(ini.value(kOrientationKey), QString::number(expected));
            EXPECT_EQ(ini.value(kSideKey), side);
            EXPECT_EQ(sensor->GetSensorItem()->pasteOrientationType, expected);
            EXPECT_EQ(sensor->lastDirection, 0);
            if (expected >= 0)
                EXPECT_EQ(Button(dlg)->icon().pixmap(kIconSize).toImage(), Picture(expected));
            else
                EXPECT_TRUE(Button(dlg)->icon().isNull());
        }
    }
}

TEST_F(SensorConfigDlgTest, SideBoxesKeepExactlyOneTickedAndSaveTheSide)
{
    CMySensorBmp* sensor = MakeSensor();
    KVSensorConfigDlg dlg(&host, sensor);
    Show(dlg);
    struct Step {
        const char* what;
        bool clickBack;
        int side;
    };
    // Each click ticks exactly one of the two boxes. Unticking back gives front (side 1), and
    // unticking front gives back (side 0). Each save also writes the unchanged orientation 0.
    const Step steps[] = {
        {"untick back", true, 1},
        {"tick back", true, 0},
        {"tick front", false, 1},
        {"untick front", false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        sensor->lastDirection = 2;
        QTest::mouseClick(s.clickBack ? Back(dlg) : Front(dlg), Qt::LeftButton);
        EXPECT_EQ(Front(dlg)->isChecked(), s.side == 1);
        EXPECT_EQ(Back(dlg)->isChecked(), s.side == 0);
        const auto ini = kvtest::ReadIniFile();
        EXPECT_EQ(ini.value(kSideKey), QString::number(s.side));
        EXPECT_EQ(ini.value(kOrientationKey), "0");
        EXPECT_EQ(sensor->GetSensorItem()->pasteOnSideType, s.side);
        EXPECT_EQ(sensor->lastDirection, 0);
    }
}

// A receive thread reads the record and lastDirection under sensorListMutex;
// a save must wait for it.
TEST_F(SensorConfigDlgTest, SaveWaitsForTheSensorListLock)
{
    // The dialog reaches the sensor list lock through pgHomeWindow. It is cleared at the end so no
    // later test sees a destroyed window.
    KVHomeWindow window;
    pgHomeWindow = &window;
    CMySensorBmp* sensor = MakeSensor();
    KVSensorConfigDlg dlg(&host, sensor);

    std::atomic<bool> locked{false};
    std::atomic<bool> released{false};
    // Holds the lock for 300 ms. The main thread waits until the lock is taken, then calls the
    // handler directly. released being true once the handler returns shows that the save blocked
    // until the lock was free.
    std::thread holder([&] {
        std::lock_guard<std::mutex> lock(window.sensorListMutex);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
    });
    while (!locked)
        std::this_thread::yield();
    dlg.orientationImageButtonClicked();
    EXPECT_TRUE(released);
    holder.join();
    // One click from the default orientation 0 gives 1.
    EXPECT_EQ(sensor->GetSensorItem()->pasteOrientationType, 1);
    pgHomeWindow = nullptr;
}

// The icon goes away (unplug, monitor change) while the dialog runs: the
// dialog closes itself and later clicks neither crash nor store anything.
TEST_F(SensorConfigDlgTest, ClosesWhenItsIconIsDestroyedAndIgnoresLaterClicks)
{
    CMySensorBmp* sensor = MakeSensor();
    KVSensorConfigDlg dlg(&host, sensor);
    dlg.setWindowFlags(Qt::Dialog);
    bool wasOpen = false;
    // exec() runs a local event loop. At 100 ms this deletes the icon while the dialog is still
    // showing, and the dialog must then end with Rejected on its own.
    QTimer::singleShot(100, &dlg, [&] {
        wasOpen = dlg.isVisible();
        delete sensor;
    });
    QTimer::singleShot(5000, &dlg, &QDialog::accept);  // a hang shows as Accepted
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(dlg.isVisible());
    // The title survives the icon's loss.
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("传感器ID：1510"));

    // Reopened without an icon, clicks change nothing: back stays ticked as loaded (side 0), and
    // neither the clicks nor SaveParam create a settings file.
    Show(dlg);
    QTest::mouseClick(Button(dlg), Qt::LeftButton);
    QTest::mouseClick(Back(dlg), Qt::LeftButton);
    QTest::mouseClick(Front(dlg), Qt::LeftButton);
    EXPECT_TRUE(Back(dlg)->isChecked());
    EXPECT_FALSE(Front(dlg)->isChecked());
    dlg.SaveParam();
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(kConfigFileName)));
}

}  // namespace
