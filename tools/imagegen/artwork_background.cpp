/*
 * Draws the window background and the drag-hint bulb on canvases at the shared render scale.
 * windowBackground fills the body grey, then paints the blue band, the grey notch behind the
 * buttons, the emblem, the title and the frame. The order matters because each later layer is
 * painted over the earlier ones. All coordinates are picture pixels, which the panel shrinks by
 * about 0.66.
 */
#include "artwork.h"
#include "palette.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The panel shows this picture scaled to 480 x 292 (about 0.66), so every
// position below is the window position divided by that factor.
constexpr int kWidth = 729;
constexpr int kHeight = 444;
constexpr qreal kBand = 117.0;        // 77 window pixels of title band
constexpr qreal kNotchLeft = 548.0;   // buttons start at window x 372 (picture 565)
constexpr qreal kNotchBottom = 68.0;  // buttons end at window y 34 (picture 52)
constexpr qreal kFrame = 2.0;         // survives the unsmoothed downscale

void drawBand(QPainter &p)
{
    QLinearGradient g(0, 0, 0, kBand);
    g.setColorAt(0, palette::bandTop);
    g.setColorAt(1, palette::bandBottom);
    p.fillRect(QRectF(0, 0, kWidth, kBand), g);
    // A 3-pixel darker strip over rows 114..117 marks the band's lower edge.
    p.fillRect(QRectF(0, kBand - 3, kWidth, 3), palette::bandEdge);
}

void drawNotch(QPainter &p)
{
    const qreal r = 16;
    QPainterPath notch;
    notch.moveTo(kNotchLeft, 0);
    notch.lineTo(kWidth, 0);
    notch.lineTo(kWidth, kNotchBottom);
    notch.lineTo(kNotchLeft + r, kNotchBottom);
    // A radius-16 quarter arc rounds the notch's lower-left corner, running clockwise from the
    // bottom point (564, 68) to the left point (548, 52); closeSubpath then returns to (548, 0).
    notch.arcTo(QRectF(kNotchLeft, kNotchBottom - 2 * r, 2 * r, 2 * r), 270, -90);
    notch.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(palette::lightGrey);
    p.drawPath(notch);
}

void drawEmblem(QPainter &p)
{
    const QRectF area(30, 30, 64, 58);
    const QRectF screen = drawMonitorOutline(p, area, 4.6, Qt::white);
    const qreal r = 7.5;
    p.setPen(QPen(Qt::white, 2.0));
    p.setBrush(palette::sensorOrange);
    p.drawEllipse(screen.center(), r, r);
}

void drawTitle(QPainter &p, const QString &title, const QString &family)
{
    QFont font(family);
    font.setPixelSize(33);
    font.setWeight(QFont::Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    // With ascent a and descent d the glyphs span baseline − a to baseline + d, so a baseline of
    // 56 + (a − d)/2 centres them on y 56; ascent 30 and descent 8 would give 67.
    const QFontMetricsF fm(font);
    // Centred on the emblem's screen.
    const qreal baseline = 56 + (fm.ascent() - fm.descent()) / 2;
    p.setPen(Qt::white);
    p.drawText(QPointF(112, baseline), title);
}

void drawFrame(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette::frameGrey, kFrame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The pen is centred on the path, so a half-width inset keeps the 2-pixel line inside the
    // picture, covering columns 0..2 on the left.
    const qreal h = kFrame / 2;
    QPainterPath body;
    // Only the left, bottom and right sides are stroked, starting at the band, whose own edge
    // closes the top.
    body.moveTo(h, kBand);
    body.lineTo(h, kHeight - h);
    body.lineTo(kWidth - h, kHeight - h);
    body.lineTo(kWidth - h, kBand);
    p.drawPath(body);
}

} // namespace

QImage windowBackground(const QString &title, const QString &fontFamily)
{
    QImage img = canvas(kWidth, kHeight);
    img.fill(palette::lightGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawBand(p);
    drawNotch(p);
    drawEmblem(p);
    drawTitle(p, title, fontFamily);
    drawFrame(p);
    return img;
}

QImage hintBulb()
{
    QImage img = canvas(30, 35);
    img.fill(palette::lightGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);

    const QRectF glass(5.6, 3.0, 18.8, 18.8);
    QPainterPath bulb;
    // The glass circle, centred at (15, 12.4), stays open over 76 degrees at the bottom. The two
    // curves run down to the neck at y 24.6, and the second returns to the arc's start, which
    // closes the outline.
    bulb.arcMoveTo(glass, -52);
    bulb.arcTo(glass, -52, 284);
    bulb.cubicTo(QPointF(9.4, 20.5), QPointF(11.6, 22.0), QPointF(11.6, 24.6));
    bulb.lineTo(18.4, 24.6);
    bulb.cubicTo(QPointF(18.4, 22.0), QPointF(20.6, 20.5), bulb.pointAtPercent(0));
    p.setPen(QPen(palette::hintBlue, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bulb);

    // Screw base and tip.
    p.drawLine(QPointF(11.4, 27.3), QPointF(18.6, 27.3));
    p.drawLine(QPointF(11.8, 29.9), QPointF(18.2, 29.9));
    p.drawLine(QPointF(13.6, 32.4), QPointF(16.4, 32.4));

    // Filament: two supports and a loop.
    QPainterPath filament;
    filament.moveTo(12.8, 23.0);
    filament.lineTo(12.8, 16.4);
    // A half-circle links the two supports at y 16.4, passing over the top from left to right.
    filament.arcTo(QRectF(12.8, 14.2, 4.4, 4.4), 180, -180);
    filament.lineTo(17.2, 23.0);
    p.setPen(QPen(palette::hintBlue, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(filament);
    return img;
}
