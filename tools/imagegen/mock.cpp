/*
 * Rebuilds the panel from the encoded scale-1 files, decoding each picture by name and drawing it
 * at panel positions in a 480 x 292 image. The smooth flag picks smooth or nearest-pixel scaling
 * for drawImage. Button faces are always shrunk smoothly to 16 pixels first.
 */
#include "mock.h"

#include <QFont>
#include <QPainter>

namespace {

QImage picture(const QMap<QString, QByteArray> &files, const char *name)
{
    // A name missing from the map gives an empty byte array and so a null image.
    return QImage::fromData(files.value(QString::fromLatin1(name)));
}

void drawButton(QPainter &p, const QRect &r, const QImage &face)
{
    // Roughly a Fusion push button, which shows the icon at 16 pixels.
    p.save();
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.setBrush(QColor(0xee, 0xee, 0xee));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    const QImage icon = face.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The icon is centred on the button, then nudged one pixel right and down.
    p.drawImage(QPoint(r.center().x() - icon.width() / 2 + 1, r.center().y() - icon.height() / 2 + 1),
                icon);
    p.restore();
}

void drawDisplayIcon(QPainter &p, const QPoint &at, const QImage &pic, const QString &name,
                     const QFont &font)
{
    // The 640-pixel picture is shown at 109, so its rows 59..158 land about 10..27 below the
    // offset. That is where the name strip at at.y + 20 falls.
    p.drawImage(QRectF(at.x() + 10, at.y() + 10, 109, 109), pic);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(QRect(at.x(), at.y() + 20, 129, 18), Qt::AlignHCenter, name);
}

void drawSensorIcon(QPainter &p, const QPoint &at, const QImage &pic, const QImage *overlay,
                    const QString &label, const QFont &font)
{
    p.drawImage(QRectF(at.x() + 10, at.y() + 10, 40, 54), pic);
    // The overlay's point (9, 8.8), scaled to 20 x 34, becomes about (10, 10) and lands at (+30,
    // +30). The sensor picture's centre (21.5, 20), squeezed to 40 wide, lands at the same spot.
    if (overlay)
        p.drawImage(QRectF(at.x() + 20, at.y() + 20, 20, 34), *overlay);
    const QRect labelRect(at.x() + 14, at.y() + 54, 35, 18);
    // Same value as palette::sensorOrange, so the label matches the sensor body.
    p.fillRect(labelRect, QColor(228, 108, 10));
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(labelRect, Qt::AlignHCenter, label);
}

} // namespace

QImage composePanelMock(const QMap<QString, QByteArray> &files, const QString &fontFamily,
                        bool smooth)
{
    QImage panel(480, 292, QImage::Format_ARGB32);
    panel.fill(Qt::black);
    QPainter p(&panel);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont nameFont(fontFamily);
    nameFont.setPixelSize(12);
    QFont smallFont(fontFamily);
    smallFont.setPixelSize(11); // 8 pt at 96 dpi

    p.drawImage(QRectF(0, 0, 480, 292), picture(files, "bmp00002_15.bmp"));
    p.drawImage(QRectF(5, 242, 30, 35), picture(files, "hint.bmp"));
    // The buttons span x 372 onward and y 10..34, the window area that the background's notch is
    // cut for.
    drawButton(p, QRect(372, 10, 26, 24), picture(files, "bmp00001.bmp"));
    drawButton(p, QRect(408, 10, 26, 24), picture(files, "bitmap5.bmp"));
    drawButton(p, QRect(444, 10, 26, 24), picture(files, "bitmap3.bmp"));

    p.setPen(QColor(0x23, 0x4e, 0x79));
    p.setFont(smallFont);
    p.drawText(QRect(50, 262, 380, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("拖动Zelmo图标到显示器图标上以调整对应关系"));

    const QImage display = picture(files, "display.png");
    drawDisplayIcon(p, QPoint(111, 115), display, QStringLiteral("HDMI-1"), nameFont);
    drawDisplayIcon(p, QPoint(240, 115), display, QStringLiteral("DisplayPort-12"), nameFont);

    const QImage overlay = picture(files, "sensor_disable.png");
    drawSensorIcon(p, QPoint(145, 152), picture(files, "sensor_0.png"), nullptr,
                   QStringLiteral("1234"), smallFont);
    drawSensorIcon(p, QPoint(274, 152), picture(files, "sensor_90.png"), &overlay,
                   QStringLiteral("5678"), smallFont);
    drawSensorIcon(p, QPoint(410, 87), picture(files, "sensor_bk.png"), nullptr,
                   QStringLiteral("9012"), smallFont);
    return panel;
}
