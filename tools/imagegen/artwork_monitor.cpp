#include "artwork.h"
#include "palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtGlobal>

QRectF drawMonitorOutline(QPainter &p, const QRectF &area, qreal stroke, const QColor &colour,
                          const MonitorStyle &style)
{
    const qreal h = stroke / 2;
    // Whole-pixel screen height keeps one-pixel outlines of small icons sharp.
    const QRectF screen(area.left() + h, area.top() + h, area.width() - stroke,
                        qRound(area.height() * 0.72) - stroke);
    const qreal radius = area.width() * 0.07;
    const qreal footY = area.bottom() - h;
    const qreal cx = area.center().x();

    p.setPen(Qt::NoPen);
    p.setBrush(style.glass);
    p.drawRoundedRect(screen, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(screen, radius, radius);
    p.setPen(QPen(colour, stroke * style.neckWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(cx, screen.bottom() + h), QPointF(cx, footY));
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal foot = area.width() * style.footHalfWidth;
    p.drawLine(QPointF(cx - foot, footY), QPointF(cx + foot, footY));
    return screen.adjusted(h, h, -h, -h);
}

QImage displayPicture()
{
    const int size = 640;
    QImage img = canvas(size, size);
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

    // The glass tint makes the screen read as a screen at 109 pixels. A
    // sensor on this display covers the neck with its cable and the foot with
    // its label, so both are slim enough to vanish behind them.
    MonitorStyle style;
    style.footHalfWidth = 0.2;
    style.neckWidth = 0.55;
    style.glass = QColor(255, 255, 255, 28);
    drawMonitorOutline(p, QRectF(140, 182, 360, 330), 26, Qt::white, style);
    return img;
}

QImage applicationIcon(int size)
{
    QImage img = canvas(size, size);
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

    // Small sizes sit on whole pixels so that their outline stays sharp: an
    // odd stroke needs an odd width to put the neck on a pixel's centre.
    QRectF area;
    qreal stroke;
    if (size <= 32) {
        stroke = qMax(1, qRound(s * 0.075));
        const int inset = qRound(s * 0.16);
        int width = size - 2 * inset;
        if (int(stroke) % 2 == 1 && width % 2 == 0)
            ++width;
        area = QRectF(inset, inset + qRound(s * 0.04), width, size - 2 * inset);
    } else {
        stroke = s * 0.07;
        area = QRectF(s * 0.16, s * 0.2, s * 0.68, s * 0.68);
    }
    const QRectF screen = drawMonitorOutline(p, area, stroke, Qt::white);

    const qreal r = qMax<qreal>(1.6, s * 0.1);
    p.setPen(size <= 24 ? Qt::NoPen : QPen(Qt::white, qMax<qreal>(1.0, s * 0.018)));
    p.setBrush(palette::sensorOrange);
    p.drawEllipse(screen.center(), r, r);
    return img;
}
