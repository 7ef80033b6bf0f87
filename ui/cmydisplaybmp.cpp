/*
 * Draws one monitor as a focusable icon and opens its context menu from the mouse or the keyboard.
 * It owns the CDisplayItem that the display enumeration fills, and it keeps a pointer to a
 * CMySensorBmp it does not own. The paint, tool tip and accessible name are all built from that
 * item when they are asked for, so they follow the monitor's current state. Hovering asks the
 * global home window, when there is one, to show or hide the monitor's label.
 */
#include "ui/cmydisplaybmp.h"

#include "ui/cmysensorbmp.h"
#include "ui/display_context_menu.h"
#include "ui/display_name_fit.h"
#include "ui/kvhomewindow.h"
#include "display/monitor_pairing.h"
#include "ui/scaled_picture.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QStringList>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// Values outside the four listed rotations fall out of the switch and give an empty string.
QString RotationText(DisplayRotation rotation) {
    switch (rotation) {
    case DisplayRotation::Normal: return QCoreApplication::translate("CMyDisplayBmp", "正常");
    case DisplayRotation::Left: return QCoreApplication::translate("CMyDisplayBmp", "向左");
    case DisplayRotation::Inverted: return QCoreApplication::translate("CMyDisplayBmp", "倒置");
    case DisplayRotation::Right: return QCoreApplication::translate("CMyDisplayBmp", "向右");
    }
    return QString();
}

}  // namespace

// Tab focus only, so clicks do not move the focus; the focus ring in paintEvent shows keyboard
// focus alone.
CMyDisplayBmp::CMyDisplayBmp(QWidget* parent, int index)
    : QWidget(parent), displayItem(std::make_unique<CDisplayItem>(index)) {
    setFocusPolicy(Qt::TabFocus);
}

void CMyDisplayBmp::SetLinkedSensor(CMySensorBmp* sensor) {
    linkedSensor = sensor;
    // The name read by screen readers includes the linked sensor, so a change of link is
    // announced, but only while an accessibility client is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString CMyDisplayBmp::AccessibleName() const {
    const QString sensor = linkedSensor
                               ? QCoreApplication::translate("CMyDisplayBmp", "传感器 %1").arg(linkedSensor->GetIDString())
                               : QCoreApplication::translate("CMyDisplayBmp", "无传感器");
    // For example, connector DP-1 paired with sensor 1A2B reads "显示器 DP-1，传感器 1A2B".
    return QCoreApplication::translate("CMyDisplayBmp", "显示器 %1，%2").arg(GetDisplayUIDString(), sensor);
}

void CMyDisplayBmp::ShowMenuAtIcon() { ShowDisplayContextMenu(this, mapToGlobal(rect().center())); }

CMyDisplayBmp::~CMyDisplayBmp() = default;

void CMyDisplayBmp::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter painter(this);

    // Decoded once at the size it is drawn (cached), not as the whole picture.
    const QRect pictureRect(10, 10, w - 20, h - 20);
    // The picture is inset 10 px on every side; a 100×100 icon draws it 80×80.
    const QPixmap picture = PictureAtSize(QStringLiteral(":/image/display.png"), pictureRect.size(), devicePixelRatioF());
    if (!picture.isNull())
        painter.drawPixmap(pictureRect, picture);

    // A long name gets a smaller font, then loses its middle, so that it
    // stays inside the circle (measured a little below the row's top, where
    // the letters begin); the full name is in the tool tip and the label.
    const FittedName name = FitName(displayItem->displayName, painter.font(), WidthInsideCircle(w, h, 23));
    painter.setFont(name.font);
    painter.setPen(QColor(255, 255, 255));
    // The name row is 18 px high, 20 px from the top, and centred across the full width.
    painter.drawText(QRect(0, 20, w, 18), Qt::AlignHCenter, name.text);

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The focus ring is inset 6 px with 6 px corners, so it lies just inside the icon's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), 6, 6);
    }
}

void CMyDisplayBmp::contextMenuEvent(QContextMenuEvent* event) {
    // From the Menu key the event carries the mouse pointer's place.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowMenuAtIcon();
    else
        ShowDisplayContextMenu(this, event->globalPos());
}

void CMyDisplayBmp::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Shift+F10 counts only when Shift is the sole modifier; Ctrl+Shift+F10 goes on to the base
    // handler.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
        (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        ShowMenuAtIcon();
        return;
    }
    // Other keys go to QWidget, so Tab moves the focus on as usual.
    QWidget::keyPressEvent(event);
}

QString CMyDisplayBmp::PairingText() const {
    return StoredPairingText(displayItem->uidString(), displayItem->monitor.identity);
}

QString CMyDisplayBmp::Description() const {
    const DisplayMonitor& m = displayItem->monitor;
    const CRect r = displayItem->displayRect();
    QStringList lines;
    if (!m.identity.model.isEmpty())
        lines << QCoreApplication::translate("CMyDisplayBmp", "型号：%1").arg(m.identity.model);
    // Width and height come from the right and bottom edges, which lie one past the last pixel; an
    // area from 0 to 1920 is 1920 wide.
    lines << QCoreApplication::translate("CMyDisplayBmp", "接口：%1").arg(displayItem->uidString())
          << QCoreApplication::translate("CMyDisplayBmp", "分辨率：%1×%2").arg(r.right - r.left).arg(r.bottom - r.top)
          << QCoreApplication::translate("CMyDisplayBmp", "旋转：%1").arg(RotationText(m.rotation));
    return lines.join(QLatin1Char('\n'));
}

bool CMyDisplayBmp::event(QEvent* event) {
    // The tool tip is made when asked for, so it always tells the monitor as it is now.
    if (event->type() == QEvent::ToolTip)
        setToolTip(Description());
    // The tool tip is set before the base class handles the event, so the tip it shows already has
    // the new text.
    return QWidget::event(event);
}

void CMyDisplayBmp::enterEvent(QEvent*) {
    // pgHomeWindow is a global that may be null, for example before the home window exists; then
    // hovering does nothing.
    if (pgHomeWindow)
        pgHomeWindow->showScreenLabel(this);
}

void CMyDisplayBmp::leaveEvent(QEvent*) {
    if (pgHomeWindow)
        pgHomeWindow->hideScreenLabel(this);
}
