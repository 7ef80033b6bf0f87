// The sensor icon: what it paints, its context menu, its links and clones.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "sensor_test_util.h"
#include "ui/csensoritem.h"
#include "ui/kvsensorconfigdlg.h"
#include "wait_until.h"

namespace {

// Taking bytes least significant first, 01 to 07 and then a zero top byte, gives the text
// 12345670.
constexpr int64_t kId = 0x07060504030201;  // "12345670"
// The colour the label box must be filled with, pixel for pixel.
const QRgb kLabelOrange = qRgb(228, 108, 10);

// The icon as the home window lays it out, on a plain host window.
class SensorIconTest : public testing::Test {
protected:
    // Icons are children of host, placed at the 60x74 size that the tests' pixel coordinates
    // assume. Members are destroyed in reverse order, so host and its icons go before dir.
    void SetUp() override {
        host.resize(200, 200);
        host.show();
        icon = MakeIcon(kId);
    }
    CMySensorBmp* MakeIcon(int64_t deviceId) {
        const RegDeviceParam param = kvtest::MakeParam(deviceId);
        auto* made = new CMySensorBmp(&host, &param);
        made->setGeometry(10, 10, 60, 74);
        made->show();
        return made;
    }
    // Converted to premultiplied ARGB32 so its pixels compare directly with the images Composed
    // draws in that format.
    QImage Rendered(CMySensorBmp* which) {
        return which->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    kvtest::TempWorkDir dir;
    QWidget host;
    CMySensorBmp* icon = nullptr;
};

// The picture drawn the way the icon draws it, scaled into `target` over
// `base`: a rendered icon, or a plain colour (the host's background, which
// shows through the icon wherever it draws nothing).
QImage Composed(const char* path, const QRectF& target, QImage base) {
    const QPixmap picture(QString::fromLatin1(path));
    EXPECT_FALSE(picture.isNull()) << path;
    QPainter painter(&base);
    // The whole picture is stretched into target, so the reference matches only if the icon scales
    // the picture the same way.
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
    return base;
}

// An icon-sized canvas in the background colour of `shown` (its corner is never drawn on).
QImage Blank(const QImage& shown) {
    QImage blank(shown.size(), QImage::Format_ARGB32_Premultiplied);
    // This is the background colour that the comparisons treat as showing through.
    blank.fill(shown.pixel(0, 0));
    return blank;
}

// Sum of channel differences inside `area`.
long long Difference(const QImage& a, const QImage& b, const QRect& area) {
    long long sum = 0;
    // Both bounds are inclusive, as QRect's right() and bottom() are. Identical images give 0, and
    // each differing pixel adds at most 1020.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum;
}

// Listed in orientation-value order, 0 to 4, matching the table below.
const char* const kDirectionPictures[] = {":/image/sensor_bk.png", ":/image/sensor_180.png",
                                          ":/image/sensor_90.png", ":/image/sensor_270.png",
                                          ":/image/sensor_0.png"};
// The picture area above the label.
const QRect kPictureArea(10, 10, 40, 44);

struct PictureCase {
    int orientationValue;
    const char* picture;
};

class SensorIconPictureTest : public SensorIconTest, public testing::WithParamInterface<PictureCase> {};

// The picture is drawn into (10,10,40,54), which reaches into the label from row 54, so only rows
// 10 to 53 are compared. The closest of the five pictures must be the expected one and must match
// to the pixel. Values 5 and 255, outside 0 to 4, must fall back to the picture for 0.
TEST_P(SensorIconPictureTest, DrawsThePictureOfItsDirection) {
    icon->SetOrientaitonValue(static_cast<uint8_t>(GetParam().orientationValue));
    const QImage shown = Rendered(icon);
    const char* closest = nullptr;
    long long best = -1;
    for (const char* path : kDirectionPictures) {
        const long long d = Difference(shown, Composed(path, QRectF(10, 10, 40, 54), Blank(shown)), kPictureArea);
        if (best < 0 || d < best) {
            best = d;
            closest = path;
        }
    }
    EXPECT_STREQ(closest, GetParam().picture);
    EXPECT_EQ(best, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, SensorIconPictureTest,
                         testing::Values(PictureCase{0, ":/image/sensor_bk.png"},
                                         PictureCase{1, ":/image/sensor_180.png"},
                                         PictureCase{2, ":/image/sensor_90.png"},
                                         PictureCase{3, ":/image/sensor_270.png"},
                                         PictureCase{4, ":/image/sensor_0.png"},
                                         PictureCase{5, ":/image/sensor_bk.png"},
                                         PictureCase{255, ":/image/sensor_bk.png"}));

// The overlay must sit on top of the enabled rendering at (20,20,20,34), with everything else in
// rows 0 to 53 unchanged.
TEST_F(SensorIconTest, DisabledSensorGetsTheOverlayOverItsDirection) {
    icon->SetOrientaitonValue(2);
    const QImage enabled = Rendered(icon);
    icon->GetSensorItem()->disabled = true;
    const QImage disabled = Rendered(icon);

    const QImage expected = Composed(":/image/sensor_disable.png", QRectF(20, 20, 20, 34), enabled);
    EXPECT_GT(Difference(enabled, disabled, kPictureArea), 0);
    EXPECT_EQ(Difference(expected, disabled, QRect(0, 0, 60, 54)), 0);
    // The label is drawn all the same.
    EXPECT_EQ(disabled.pixel(15, 70), kLabelOrange);
}

TEST_F(SensorIconTest, LabelIsAnOrangeBoxWithTheFirstFourCharactersInWhite) {
    const QImage shown = Rendered(icon);
    // Box: x 14..48, y 54..71, inclusive.
    for (const QPoint& inside : {QPoint(14, 54), QPoint(48, 54), QPoint(14, 71), QPoint(48, 71)})
        EXPECT_EQ(shown.pixel(inside), kLabelOrange) << inside.x() << "," << inside.y();
    for (const QPoint& outside : {QPoint(13, 60), QPoint(49, 60), QPoint(30, 72)})
        EXPECT_NE(shown.pixel(outside), kLabelOrange) << outside.x() << "," << outside.y();

    // A pixel counts as white when all three channels exceed 230; more than ten such pixels show
    // that text was drawn.
    int white = 0;
    for (int y = 54; y <= 71; ++y)
        for (int x = 14; x <= 48; ++x)
            white += qRed(shown.pixel(x, y)) > 230 && qGreen(shown.pixel(x, y)) > 230 &&
                     qBlue(shown.pixel(x, y)) > 230;
    EXPECT_GT(white, 10);

    // "12345670" and "12349000" share their first four characters, "21000000" does not.
    const QRect label(14, 54, 35, 18);
    // 0x0904030201 gives 12349000, whose label must render identically in the 35x18 box at
    // (14,54). Id 258 gives 21000000, whose label must differ.
    EXPECT_EQ(Difference(shown, Rendered(MakeIcon(0x0904030201)), label), 0);
    EXPECT_GT(Difference(shown, Rendered(MakeIcon(258)), label), 0);
}

// Both sides of the link are set by hand. Linking the icon must zero its orientation, and deleting
// the icon must clear the display's sensor pointer.
TEST_F(SensorIconTest, LinkingResetsTheDirectionAndDeletionClearsTheDisplaysLink) {
    CMyDisplayBmp display(&host, 0);
    icon->SetOrientaitonValue(3);
    display.SetLinkedSensor(icon);
    icon->SetLinkedDisplay(&display);
    EXPECT_EQ(icon->GetOrientaitonValue(), 0);

    delete icon;
    EXPECT_EQ(display.GetLinkedSensor(), nullptr);
}

// The flag is stored after the icon was built, so only a clone that rereads the settings comes out
// disabled, while the original stays enabled. The clone shares the parent but is hidden and
// unlinked, with orientation and lastDirection back at 0.
TEST_F(SensorIconTest, CloneIsUnlinkedHiddenAndRereadsTheSettings) {
    CMyDisplayBmp display(&host, 0);
    icon->SetLinkedDisplay(&display);
    icon->SetOrientaitonValue(4);
    icon->lastDirection = 4;
    kvtest::SetIniValue("sensorID_12345670", true);

    std::unique_ptr<CMySensorBmp> clone(icon->Clone());
    EXPECT_EQ(clone->parentWidget(), &host);
    EXPECT_EQ(clone->GetIDString(), "12345670");
    EXPECT_FALSE(clone->isVisible());
    EXPECT_EQ(clone->GetLinkedDisplay(), nullptr);
    EXPECT_EQ(clone->GetOrientaitonValue(), 0);
    EXPECT_EQ(clone->lastDirection, 0);
    EXPECT_TRUE(clone->GetSensorItem()->disabled);
    EXPECT_FALSE(icon->GetSensorItem()->disabled);
    icon->SetLinkedDisplay(nullptr);  // the display goes first
}

// Opens the icon's menu with a right-button release and runs `inside` with
// the open menu; closes the menu afterwards if `inside` did not.
// Opens the icon's menu (by default with a right click), runs `inside` on it and closes it.
void WithContextMenu(CMySensorBmp* target, const std::function<void(QMenu*)>& inside,
                     const std::function<void()>& open = {}) {
    bool ran = false;
    // Scheduled before opening because `ran` is checked as soon as `open` returns. Opening must
    // therefore run the menu's own event loop, and this timer fires inside that loop once the
    // popup is active.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // An ASSERT here leaves only the lambda; `ran` then stays false and the check after
        // opening reports it.
        ASSERT_NE(menu, nullptr);
        ran = true;
        // The guard is needed because `inside` may destroy the menu, as deleting its icon does.
        // Closing a live menu is what lets the opening call return.
        QPointer<QMenu> guard(menu);
        inside(menu);
        if (guard && guard->isVisible())
            guard->close();
    });
    if (open)
        open();
    else
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_TRUE(ran);
}

// Compares the full entry text and returns nullptr when no entry matches.
QAction* Entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The menu must appear only on release, with entries and separators (written as |) in exactly this
// order.
TEST_F(SensorIconTest, RightPressDoesNothingAndRightReleaseOffersTheEntries) {
    QTest::mousePress(icon, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QStringList seen;
    WithContextMenu(icon, [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            seen << (action->isSeparator() ? QStringLiteral("|") : action->text());
    });
    EXPECT_EQ(seen, QStringList({"开启传感器", "|", "关闭传感器", "|", "传感器设置", "|", "配对到显示器"}));
}

// From the keyboard: the icon takes the focus with Tab only (a click that
// starts a drag leaves it), and these keys open the same menu at the icon.
TEST_F(SensorIconTest, KeysOpenTheMenuAtTheFocusedIcon) {
    // Each key sent to the focused icon must open the menu at a point inside the icon's screen
    // rectangle.
    EXPECT_EQ(icon->focusPolicy(), Qt::TabFocus);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
                {"Space", Qt::Key_Space, Qt::NoModifier},
                {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        QPoint at;
        WithContextMenu(icon, [&](QMenu* menu) { at = menu->pos(); },
                        [&] { QTest::keyClick(icon, k.key, k.modifiers); });
        EXPECT_TRUE(QRect(icon->mapToGlobal(QPoint(0, 0)), icon->size()).contains(at));
    }
    // The Menu key arrives as a context-menu request from the keyboard.
    WithContextMenu(icon, [](QMenu*) {}, [&] {
        // Only that a menu opens is checked here; where it opens is not checked.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), QCursor::pos());
        QApplication::sendEvent(icon, &event);
    });
}

// Locked by the administrator: the on/off entries are greyed out with the
// tool tip "由管理员设置"; the settings entry only when both mounting keys are.
TEST_F(SensorIconTest, LockedSettingsGreyOutTheirEntries) {
    // A wildcard on sensorID_ locks the on/off entries. Locking one of the two mounting keys
    // leaves the settings entry usable, while locking both greys it out. Each case writes its own
    // system config file.
    struct Case {
        const char* lockedKeys;
        bool onOffLocked;
        bool settingsLocked;
    };
    const Case cases[] = {
        {"sensorID_*", true, false},
        {"12345670_pasteOnSideType", false, false},
        {"*_pasteOnSideType;*_pasteOrientationType", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lockedKeys);
        QTemporaryDir system;
        QDir().mkpath(system.filePath("kvZelmo"));
        QFile file(system.filePath("kvZelmo/kvZelmoConfig.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[General]\nlockedKeys=\"") + c.lockedKeys + "\"\n");
        file.close();
        // XDG_CONFIG_DIRS points at the temporary tree, so the locked list is read from this
        // case's file.
        kvtest::ScopedEnv env("XDG_CONFIG_DIRS", system.path().toUtf8());
        WithContextMenu(icon, [&](QMenu* menu) {
            for (const char* text : {"开启传感器", "关闭传感器", "传感器设置"}) {
                const bool locked = QByteArray(text) == "传感器设置" ? c.settingsLocked : c.onOffLocked;
                QAction* entry = Entry(menu, QString::fromUtf8(text));
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->isEnabled(), !locked) << text;
                EXPECT_EQ(entry->toolTip() == QString::fromUtf8("由管理员设置"), locked) << text;
            }
        });
    }
}

struct ToggleCase {
    bool initiallyDisabled;
    const char* entry;
    bool disabledAfter;
};

class SensorIconToggleTest : public SensorIconTest, public testing::WithParamInterface<ToggleCase> {};

// Triggering an entry must store the flag under sensorID_ plus the id text, set the record's flag
// to match, and cause at least one paint. This holds even when the flag already had that value.
TEST_P(SensorIconToggleTest, EntryStoresTheFlagSetsTheRecordAndRepaints) {
    icon->GetSensorItem()->disabled = GetParam().initiallyDisabled;
    int paints = 0;
    // Counts paint events that reach the icon, while letting every event through.
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    icon->installEventFilter(&counter);
    // Pending paints are flushed first, so only paints caused by the entry are counted against the
    // baseline.
    QApplication::processEvents();
    const int before = paints;

    WithContextMenu(icon, [&](QMenu* menu) { Entry(menu, QString::fromUtf8(GetParam().entry))->trigger(); });

    EXPECT_EQ(kvtest::IniValue("sensorID_12345670").toBool(), GetParam().disabledAfter);
    EXPECT_EQ(icon->GetSensorItem()->disabled.load(), GetParam().disabledAfter);
    // Waited for, since the repaint may arrive only after the menu has closed.
    ASSERT_EVENTUALLY_TRUE(paints > before);
    icon->removeEventFilter(&counter);
}

INSTANTIATE_TEST_SUITE_P(Entries, SensorIconToggleTest,
                         testing::Values(ToggleCase{false, "关闭传感器", true},
                                         ToggleCase{true, "开启传感器", false},
                                         ToggleCase{true, "关闭传感器", true},
                                         ToggleCase{false, "开启传感器", false}));

// The icon is deleted while its menu is open. The menu must close by itself, and a later trigger
// of the disabling entry must store nothing.
TEST_F(SensorIconTest, IconDeletedWhileItsMenuIsOpenLeavesTheEntriesHarmless) {
    bool closedItself = false;
    WithContextMenu(icon, [&](QMenu* menu) {
        QAction* disable = Entry(menu, QStringLiteral("关闭传感器"));
        delete icon;  // directly, not through DeleteWhenIdle
        icon = nullptr;
        closedItself = !menu->isVisible();
        disable->trigger();
    });
    EXPECT_TRUE(closedItself);
    EXPECT_FALSE(kvtest::IniValue("sensorID_12345670").isValid());
}

TEST_F(SensorIconTest, SettingsEntryOpensAPlainDialogThatIsFreedWhenClosed) {
    QPointer<KVSensorConfigDlg> dialog;
    Qt::WindowFlags flags;
    QTimer poll;
    // Every 20 ms the timer looks for the visible dialog among top-level widgets, records its
    // flags and rejects it. The flags must be set by the time the menu call returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<KVSensorConfigDlg*>(w);
            if (found && found->isVisible()) {
                dialog = found;
                flags = found->windowFlags();
                found->reject();
                poll.stop();
            }
        }
    });
    poll.start(20);
    WithContextMenu(icon, [&](QMenu* menu) { Entry(menu, QStringLiteral("传感器设置"))->trigger(); });

    QWidget plainDialog;
    plainDialog.setWindowFlags(Qt::Dialog);
    // Empty flags mean the dialog was never seen. Otherwise the dialog must carry exactly a plain
    // Qt::Dialog widget's flags and must be deleted once rejected.
    ASSERT_FALSE(flags == Qt::WindowFlags());
    EXPECT_EQ(flags, plainDialog.windowFlags());
    ASSERT_EVENTUALLY_TRUE(dialog.isNull());
}

}  // namespace
