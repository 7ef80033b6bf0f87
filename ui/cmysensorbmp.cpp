/*
 * Draws one sensor as an icon that can be dragged onto a monitor icon, and gives it a menu to
 * switch it on or off, open its settings or pair it with a monitor. It owns a CSensorItem and its
 * own copy of the RegDeviceParam. It keeps a pointer to its CMyDisplayBmp and clears that
 * monitor's back-pointer when it is destroyed. Menus and dialogs run their own event loops, so
 * BusyScope counts the ones in progress and DeleteWhenIdle delays deletion until the count is back
 * at zero. Drags and pairings are passed to the global home window.
 */
#include "ui/cmysensorbmp.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "ui/cmydisplaybmp.h"
#include "ui/csensoritem.h"
#include "ui/cutil.h"
#include "ui/kvhomewindow.h"
#include "ui/kvsensorconfigdlg.h"
#include "ui/locked_controls.h"
#include "ui/scaled_picture.h"

namespace {

// Values 1 to 4 each choose a turned picture; 0 and any other value show the background picture.
const char* DirectionPicture(uint8_t orientationValue) {
    switch (orientationValue) {
    case 1: return ":/image/sensor_180.png";
    case 2: return ":/image/sensor_90.png";
    case 3: return ":/image/sensor_270.png";
    case 4: return ":/image/sensor_0.png";
    default: return ":/image/sensor_bk.png";
    }
}

// The whole picture is scaled into target; a picture that fails to load draws nothing.
void DrawPicture(QPainter& painter, const char* path, const QRectF& target, qreal scale) {
    const QPixmap picture = ScaledPicture(QString::fromLatin1(path), scale);
    if (!picture.isNull())
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

}  // namespace

// Scopes may nest, for example a menu that opens the settings dialog gives a depth of 2. Only the
// outermost one to close carries out a pending DeleteWhenIdle.
struct CMySensorBmp::BusyScope {
    explicit BusyScope(CMySensorBmp* icon) : icon(icon) { ++icon->busyDepth; }
    ~BusyScope() {
        if (!icon)
            return;  // deleted directly meanwhile, not through DeleteWhenIdle
        if (--icon->busyDepth == 0 && icon->deleteWhenIdle)
            icon->deleteLater();  // runs once the event that opened the menu has returned
    }
    // A QPointer, so the destructor can tell when the icon was deleted while the scope was open.
    QPointer<CMySensorBmp> icon;
};

void CMySensorBmp::DeleteWhenIdle() {
    // Hidden at once, so the icon leaves the panel even when its deletion has to wait for an open
    // menu or dialog.
    hide();
    deleteWhenIdle = true;
    if (busyDepth == 0)
        deleteLater();
}

CMySensorBmp::CMySensorBmp(QWidget* parent, const RegDeviceParam* param)
    : QWidget(parent),
      sensorItem(new CSensorItem(param)),
      tickCount(CUtil::GetCurrentTime_us()),
      deviceParam(new RegDeviceParam(*param)) {
    // The device parameters are copied and owned here, so Clone can build a new icon from them
    // after the caller's copy has gone.
    instanceNumber = param->instanceNumber;
    reserved = param->reserved;
    // Reached with Tab only: a click that starts a drag leaves the focus alone.
    setFocusPolicy(Qt::TabFocus);
}

CMySensorBmp::~CMySensorBmp() {
    // Without this the monitor icon would keep a pointer to a deleted sensor.
    if (linkedDisplay)
        linkedDisplay->SetLinkedSensor(nullptr);
    delete sensorItem;
    delete deviceParam;
}

QString CMySensorBmp::GetIDString() const { return sensorItem->idString; }

uint8_t CMySensorBmp::GetOrientaitonValue() const { return sensorItem->orientationValue; }

void CMySensorBmp::SetOrientaitonValue(uint8_t value) { sensorItem->orientationValue = value; }

CMyDisplayBmp* CMySensorBmp::GetLinkedDisplay() const { return linkedDisplay; }

void CMySensorBmp::SetLinkedDisplay(CMyDisplayBmp* display) {
    // Resets the shown direction to 0, so the icon shows the background picture until a new value
    // arrives.
    sensorItem->orientationValue = 0;
    linkedDisplay = display;
    announceNameChange();
}

SettingsWriteResult CMySensorBmp::SetEnabled(bool enabled) {
    // The setting is written first; CUtil stores the disabled flag, the inverse of enabled.
    const SettingsWriteResult stored = CUtil::SetSensorDisableStatus(GetIDString(), !enabled);
    if (stored.locked())
        return stored;  // fixed by the administrator: nothing changes
    sensorItem->disabled = !enabled;
    update();
    announceNameChange();
    return stored;
}

QString CMySensorBmp::AccessibleName() const {
    QString state;
    // The spoken state uses settledDirection, not orientationValue, which the icon draws.
    if (sensorItem->disabled)
        state = QCoreApplication::translate("CMySensorBmp", "已关闭");
    else
        switch (settledDirection) {
        case 1: state = QCoreApplication::translate("CMySensorBmp", "朝下"); break;
        case 2: state = QCoreApplication::translate("CMySensorBmp", "朝右"); break;
        case 3: state = QCoreApplication::translate("CMySensorBmp", "朝左"); break;
        case 4: state = QCoreApplication::translate("CMySensorBmp", "朝上"); break;
        default: state = QCoreApplication::translate("CMySensorBmp", "方向未知"); break;
        }
    const QString monitor = linkedDisplay
                                ? QCoreApplication::translate("CMySensorBmp", "显示器 %1").arg(linkedDisplay->GetDisplayUIDString())
                                : QCoreApplication::translate("CMySensorBmp", "未配对显示器");
    return QCoreApplication::translate("CMySensorBmp", "Zelmo传感器 %1，%2，%3").arg(GetIDString(), state, monitor);
}

void CMySensorBmp::announceNameChange() {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void CMySensorBmp::ShowMenuAtIcon() { showContextMenu(mapToGlobal(rect().center())); }

// Returns a new icon under the same parent that the caller takes over. It is built from the stored
// device parameters, and settledDirection is copied across.
CMySensorBmp* CMySensorBmp::Clone() const {
    auto* clone = new CMySensorBmp(parentWidget(), deviceParam);
    clone->settledDirection = settledDirection;
    return clone;
}

void CMySensorBmp::ShowConfigDlg() {
    // exec runs a nested event loop, so the icon must not be deleted while the dialog is open.
    BusyScope busy(this);
    auto* dialog = new KVSensorConfigDlg(pgHomeWindow, this);
    dialog->setWindowFlags(Qt::Dialog);
    // One dialog per request; freed when exec returns so that repeated
    // opening does not pile dialogs up under the home window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

void CMySensorBmp::RefreshTickcount() { tickCount = CUtil::GetCurrentTime_us(); }

// True once more than 5000 units of CUtil::GetCurrentTime_us have passed since construction or the
// last RefreshTickcount.
bool CMySensorBmp::IsExpired() const { return CUtil::GetCurrentTime_us() - tickCount > 5000; }

bool CMySensorBmp::GetRefreshFlg() const { return refreshFlg; }

// Any nonzero flag counts as set.
void CMySensorBmp::SetRefreshFlg(int flag) { refreshFlg = flag != 0; }

void CMySensorBmp::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging = true;
    // pos() is kept so that a drop no monitor takes can put the icon back where it was.
    pressPos = pos();
    pressGlobalPos = event->globalPos();
    pressFrameTopLeft = frameGeometry().topLeft();
}

void CMySensorBmp::mouseMoveEvent(QMouseEvent* event) {
    if (dragging) {
        const QPoint at = mapToParent(event->pos());  // before the move changes the mapping
        // The icon moves by the pointer's total global movement since the press. A press at
        // (300,200) with the pointer now at (310,195) shifts it by (10,−5).
        move(pressFrameTopLeft + (event->globalPos() - pressGlobalPos));
        if (pgHomeWindow)
            pgHomeWindow->sensorDragOver(at, this);
    }
}

void CMySensorBmp::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging = false;
        const QPoint drop = mapToParent(event->pos());
        // With no home window nothing can take the drop, so the icon always returns to its
        // starting place.
        const bool taken = pgHomeWindow && pgHomeWindow->sensorDragDown(drop, this);
        if (!taken)
            move(pressPos);
    } else if (event->button() == Qt::RightButton) {
        // The right-button menu opens on release, at the pointer's current position.
        showContextMenu(QCursor::pos());
    }
}

void CMySensorBmp::keyPressEvent(QKeyEvent* event) {
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        ShowMenuAtIcon();
        return;
    default:
        // Shift+F10 counts only when Shift is the sole modifier.
        if (shiftF10) {
            ShowMenuAtIcon();
            return;
        }
        QWidget::keyPressEvent(event);
    }
}

void CMySensorBmp::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key. A right click opens the menu on release (above).
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowMenuAtIcon();
    else
        event->ignore();
}

void CMySensorBmp::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter painter(this);

    DrawPicture(painter, DirectionPicture(sensorItem->orientationValue), QRectF(10, 10, w - 20, h - 20), devicePixelRatioF());
    // The disabled mark is drawn over the direction picture, inset 20 px.
    if (sensorItem->disabled)
        DrawPicture(painter, ":/image/sensor_disable.png", QRectF(20, 20, w - 40, h - 40), devicePixelRatioF());

    // Only the first four characters of the ID fit in the orange strip along the bottom.
    const QString label = sensorItem->idString.left(4);
    const QRect labelRect(14, h - 20, w - 25, 18);
    painter.fillRect(labelRect, QColor(228, 108, 10));
    painter.setPen(QColor(255, 255, 255));
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.drawText(labelRect, Qt::AlignHCenter, label);

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void CMySensorBmp::showContextMenu(const QPoint& globalPos) {
    // The icon may be taken out of the panel while the menu runs its own
    // event loop (its port vanished, or the icons were re-created for a
    // monitor change); it is deleted only after the menu has returned.
    BusyScope busy(this);
    // The slots below check self before using the icon, because a triggered action may run after
    // the icon was deleted during the menu's loop.
    QPointer<CMySensorBmp> self(this);
    QMenu menu;
    QAction* enable = menu.addAction(QCoreApplication::translate("CMySensorBmp", "开启传感器"));
    menu.addSeparator();
    QAction* disable = menu.addAction(QCoreApplication::translate("CMySensorBmp", "关闭传感器"));
    menu.addSeparator();
    QAction* settings = menu.addAction(QCoreApplication::translate("CMySensorBmp", "传感器设置"));
    const QString id = GetIDString();
    const bool onOffLocked = IsSettingLocked(QStringLiteral("sensorID_") + id);
    ShowLockedWhen(onOffLocked, enable, &menu);
    ShowLockedWhen(onOffLocked, disable, &menu);
    // The dialog shows whichever of the two mounting settings is still free.
    ShowLockedWhen(IsSettingLocked(id + QStringLiteral("_pasteOnSideType")) &&
                       IsSettingLocked(id + QStringLiteral("_pasteOrientationType")),
                   settings, &menu);
    menu.addSeparator();
    // What a drag does, for the keyboard (and anyone who prefers a menu).
    QMenu* pairMenu = menu.addMenu(QCoreApplication::translate("CMySensorBmp", "配对到显示器"));
    // Its entries are the monitors' names as the desktop gives them, in no language.
    pairMenu->setProperty("untranslatedNames", true);
    const QList<CMyDisplayBmp*> displays = pgHomeWindow ? pgHomeWindow->displayBmpList : QList<CMyDisplayBmp*>();
    for (CMyDisplayBmp* display : displays) {
        QAction* pair = pairMenu->addAction(display->GetDisplayUIDString());
        pair->setCheckable(true);
        // The monitor currently linked is shown checked.
        pair->setChecked(display == linkedDisplay);
        QPointer<CMyDisplayBmp> target(display);
        // A direct connection runs pairing inside exec, while the QPointers are checked at the
        // time of the trigger.
        QObject::connect(pair, &QAction::triggered, pair, [self, target] {
            if (self && target && pgHomeWindow)
                pgHomeWindow->pairSensorWithDisplay(self, target);
        }, Qt::DirectConnection);
    }
    // With no monitor icons the submenu is present but disabled.
    pairMenu->setEnabled(!displays.isEmpty());

    auto setDisabled = [self](bool disabled) {
        if (self)
            self->SetEnabled(!disabled);
    };
    QObject::connect(enable, &QAction::triggered, enable, [setDisabled] { setDisabled(false); },
                     Qt::DirectConnection);
    QObject::connect(disable, &QAction::triggered, disable, [setDisabled] { setDisabled(true); },
                     Qt::DirectConnection);
    QObject::connect(settings, &QAction::triggered, settings, [self] {
        if (self)
            self->ShowConfigDlg();
    }, Qt::DirectConnection);
    // If the icon is destroyed while the menu is open, closing the menu lets exec return.
    QObject::connect(this, &QObject::destroyed, &menu, &QMenu::close);

    menu.exec(globalPos);
}
