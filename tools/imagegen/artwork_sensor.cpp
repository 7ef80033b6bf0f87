#include "artwork.h"
#include "palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

struct SensorColours {
    QColor light, body, rim;
};

// Light falls from the top left whatever way the sensor is turned, so the
// body is drawn untransformed around its centre.
void drawPuck(QPainter &p, const QPointF &c, qreal r, const SensorColours &col, qreal rimWidth)
{
    QRadialGradient g(c, r * 1.35, QPointF(c.x() - r * 0.35, c.y() - r * 0.4));
    g.setColorAt(0, col.light);
    g.setColorAt(0.55, col.body);
    g.setColorAt(1, col.body.darker(118));
    p.setPen(QPen(col.rim, rimWidth));
    p.setBrush(g);
    p.drawEllipse(c, r - rimWidth / 2, r - rimWidth / 2);
}

// Sleeve and cable leaving the puck straight down, in the painter's frame.
void drawCableDown(QPainter &p, const QPointF &c, qreal r, qreal cableWidth, qreal end)
{
    const qreal sleeveWidth = cableWidth * 2.1;
    p.setPen(Qt::NoPen);
    p.setBrush(palette::cable);
    p.drawRect(QRectF(c.x() - cableWidth / 2, c.y() + r, cableWidth, end - c.y() - r));
    p.setBrush(palette::cableSleeve);
    const qreal sleeveLength = r * 0.42;
    p.drawRoundedRect(QRectF(c.x() - sleeveWidth / 2, c.y() + r - sleeveLength * 0.45,
                             sleeveWidth, sleeveLength),
                      sleeveWidth * 0.2, sleeveWidth * 0.2);
}

QPainterPath upArrow(const QPointF &c)
{
    QPainterPath a;
    a.moveTo(c.x(), c.y() - 12.4);
    a.lineTo(c.x() + 8.6, c.y() - 2.6);
    a.lineTo(c.x() + 2.4, c.y() - 2.6);
    a.lineTo(c.x() + 2.4, c.y() + 11.4);
    a.lineTo(c.x() - 2.4, c.y() + 11.4);
    a.lineTo(c.x() - 2.4, c.y() - 2.6);
    a.lineTo(c.x() - 8.6, c.y() - 2.6);
    a.closeSubpath();
    return a;
}

} // namespace

QImage sensorPicture(int arrowDegrees)
{
    QImage img = canvas(43, 54);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon squeezes this picture into 40 x 54; drawing in that frame and
    // stretching by 43/40 keeps the sensor round where it is seen.
    p.scale(43.0 / 40.0, 1.0);

    const QPointF c(20, 20);
    const qreal r = 18.8;
    drawCableDown(p, c, r, 3.4, 54);
    drawPuck(p, c, r, {palette::sensorOrangeLight, palette::sensorOrange, palette::sensorOrangeRim}, 1.1);

    if (arrowDegrees >= 0) {
        p.translate(c);
        p.rotate(arrowDegrees);
        p.translate(-c);
        const QPainterPath arrow = upArrow(c);
        p.setPen(QPen(palette::sensorOrangeRim, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
        p.setPen(QPen(Qt::white, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    }
    return img;
}

QImage sensorDisabledMark()
{
    QImage img = canvas(18, 30);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The overlay lands on the sensor's centre at (9, 8.8) of this picture: a
    // prohibition sign on white, which stands out against the orange.
    const QPointF c(9, 8.8);
    const qreal r = 7.0;
    const QPointF a(c.x() - r * 0.7071, c.y() - r * 0.7071);
    const QPointF b(c.x() + r * 0.7071, c.y() + r * 0.7071);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 8.9, 8.9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette::warnRed, 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(c, r, r);
    p.drawLine(a, b);
    return img;
}

QImage sensorSettingPicture(int pasteOrientation)
{
    const bool upright = pasteOrientation % 2 == 0;
    const QSizeF frame = upright ? QSizeF(110, 163) : QSizeF(163, 110);
    QImage img = canvas(frame.toSize().width(), frame.toSize().height());
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Drawn with the cable leaving downward in a 110 x 163 frame, then turned
    // clockwise a quarter per step: down, left, up, right.
    const QPointF c(55, 55);
    const qreal r = 52;
    QTransform turn;
    turn.translate(frame.width() / 2, frame.height() / 2);
    turn.rotate(90.0 * pasteOrientation);
    turn.translate(-55, -81.5);

    p.setTransform(turn);
    drawCableDown(p, c, r, 9.0, 163);
    p.resetTransform();
    const QPointF centre = turn.map(c);
    drawPuck(p, centre, r, {palette::sensorBlueLight, palette::sensorBlue, palette::sensorBlueRim}, 3.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 110), 2.0));
    p.drawEllipse(centre, r * 0.62, r * 0.62);
    return img;
}
