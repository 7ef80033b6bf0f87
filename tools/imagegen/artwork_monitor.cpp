#include "artwork.h"
#include "palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtGlobal>

QRectF drawMonitorOutline(QPainter &p, const QRectF &area, qreal stroke, const QColor &colour)
{
    const qreal h = stroke / 2;
    const QRectF screen(area.left() + h, area.top() + h, area.width() - stroke,
                        area.height() * 0.72 - stroke);
    const qreal radius = area.width() * 0.07;
    const qreal footY = area.bottom() - h;
    const qreal cx = area.center().x();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(screen, radius, radius);
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(cx, screen.bottom() + h), QPointF(cx, footY));
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal foot = area.width() * 0.26;
    p.drawLine(QPointF(cx - foot, footY), QPointF(cx + foot, footY));
    return screen.adjusted(h, h, -h, -h);
}

QImage displayPicture()
{
    const int size = 640;
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // The panel writes the monitor name in white across the disc's upper
    // part (picture rows 59..158), so the disc stays darkest there.
    const QPointF c(size / 2.0, size / 2.0);
    QRadialGradient disc(QPointF(c.x(), 360), 330);
    disc.setColorAt(0, palette::discInner);
    disc.setColorAt(1, palette::discOuter);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(c, 316, 316);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette::discRim, 8));
    p.drawEllipse(c, 306, 306);

    const QRectF monitor(140, 182, 360, 330);
    const qreal stroke = 26;
    // A faint glass tint makes the screen read as a screen at 109 pixels.
    const qreal h = stroke / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRoundedRect(QRectF(monitor.left() + h, monitor.top() + h, monitor.width() - stroke,
                             monitor.height() * 0.72 - stroke),
                      monitor.width() * 0.07, monitor.width() * 0.07);
    drawMonitorOutline(p, monitor, stroke, Qt::white);
    return img;
}

QImage applicationIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal s = size;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, palette::discInner);
    g.setColorAt(1, palette::discOuter);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const qreal corner = s * 0.2;
    p.drawRoundedRect(QRectF(0, 0, s, s), corner, corner);

    // Small sizes get strokes of whole pixels so the outline stays crisp.
    const qreal stroke = size <= 32 ? qMax<qreal>(1.0, qRound(s * 0.075)) : s * 0.07;
    const qreal inset = size <= 32 ? qRound(s * 0.16) : s * 0.16;
    const QRectF area(inset, inset + s * 0.04, s - 2 * inset, s - 2 * inset);
    const QRectF screen = drawMonitorOutline(p, area, stroke, Qt::white);

    const qreal r = qMax<qreal>(1.6, s * 0.1);
    p.setPen(size <= 24 ? Qt::NoPen : QPen(Qt::white, qMax<qreal>(1.0, s * 0.018)));
    p.setBrush(palette::sensorOrange);
    p.drawEllipse(screen.center(), r, r);
    return img;
}
