/*
 * Holds the render scale that every canvas uses and draws the title-button faces. setRenderScale
 * must come first because canvas reads the scale on each call. At scale 2, canvas(26, 24) gives a
 * 52 x 48 image whose painter still draws in 26 x 24 units.
 */
#include "artwork.h"
#include "palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// The buttons show these faces at about 16 pixels, so the strokes are heavy.
QPainterPath gearPath(const QPointF &c)
{
    QPainterPath body;
    body.addEllipse(c, 7.0, 7.0);
    const int teeth = 6;
    // Each tooth reaches from radius 5.5 to 10, so it overlaps the radius-7 disc. The teeth turn
    // by 30 + 60·i degrees, so none points straight up, and they are merged before the hole is
    // cut.
    for (int i = 0; i < teeth; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-2.4, -10.0, 4.8, 4.5), 0.8, 0.8);
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 360.0 / teeth + 360.0 / teeth / 2);
        body = body.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(c, 3.2, 3.2);
    return body.subtracted(hole);
}

} // namespace

namespace {
int gRenderScale = 1;
} // namespace

void setRenderScale(int scale)
{
    gRenderScale = scale;
}

QImage canvas(int width, int height)
{
    QImage img(width * gRenderScale, height * gRenderScale, QImage::Format_ARGB32);
    img.setDevicePixelRatio(gRenderScale);
    return img;
}

QImage titleButton(ButtonGlyph glyph, const QColor &colour, int width, int height)
{
    QImage img = canvas(width, height);
    img.fill(palette::lightGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width / 2.0, height / 2.0);
    switch (glyph) {
    case ButtonGlyph::Close: {
        p.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap));
        // h is the half-span, so each bar of the cross runs 13.6 pixels across and 13.6 down.
        const qreal h = 6.8;
        p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
        p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
        break;
    }
    case ButtonGlyph::Dash:
        p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - 7.5, c.y() + 1.5), QPointF(c.x() + 7.5, c.y() + 1.5));
        break;
    case ButtonGlyph::Gear:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(gearPath(c));
        break;
    }
    return img;
}
