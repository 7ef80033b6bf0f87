#include "ui/cmydisplaybmp.h"

#include "ui/cmysensorbmp.h"
#include "ui/display_context_menu.h"
#include "ui/scaled_picture.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

CMyDisplayBmp::CMyDisplayBmp(QWidget* parent, int index)
    : QWidget(parent), displayItem(std::make_unique<CDisplayItem>(index)) {
    setFocusPolicy(Qt::TabFocus);
}

void CMyDisplayBmp::SetLinkedSensor(CMySensorBmp* sensor) {
    linkedSensor = sensor;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString CMyDisplayBmp::AccessibleName() const {
    const QString sensor = linkedSensor
                               ? QCoreApplication::translate("CMyDisplayBmp", "传感器 %1").arg(linkedSensor->GetIDString())
                               : QCoreApplication::translate("CMyDisplayBmp", "无传感器");
    return QCoreApplication::translate("CMyDisplayBmp", "显示器 %1，%2").arg(GetDisplayUIDString(), sensor);
}

void CMyDisplayBmp::ShowMenuAtIcon() { ShowDisplayContextMenu(this, mapToGlobal(rect().center())); }

CMyDisplayBmp::~CMyDisplayBmp() = default;

void CMyDisplayBmp::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter painter(this);

    // QPixmap caches loaded files, so repaints do not decode the picture again.
    const QPixmap picture = ScaledPicture(QStringLiteral(":/image/display.png"), devicePixelRatioF());
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(10, 10, w - 20, h - 20), picture, QRectF(picture.rect()));
    }

    // No TextDontClip: a long name is centred and cut at both edges.
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(0, 20, w, 18), Qt::AlignHCenter, displayItem->displayName);

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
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
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
        (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        ShowMenuAtIcon();
        return;
    }
    QWidget::keyPressEvent(event);
}
