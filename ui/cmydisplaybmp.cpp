#include "ui/cmydisplaybmp.h"

#include "ui/display_context_menu.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPixmap>

CMyDisplayBmp::CMyDisplayBmp(QWidget* parent, int index)
    : QWidget(parent), displayItem(std::make_unique<CDisplayItem>(index)) {}

CMyDisplayBmp::~CMyDisplayBmp() = default;

void CMyDisplayBmp::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter painter(this);

    // QPixmap caches loaded files, so repaints do not decode the picture again.
    const QPixmap picture(QStringLiteral(":/image/display.png"));
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(10, 10, w - 20, h - 20), picture, QRectF(picture.rect()));
    }

    // No TextDontClip: a long name is centred and cut at both edges.
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(0, 20, w, 18), Qt::AlignHCenter, displayItem->displayName);
}

void CMyDisplayBmp::contextMenuEvent(QContextMenuEvent* event) {
    ShowDisplayContextMenu(this, event->globalPos());
}
