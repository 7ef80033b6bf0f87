// Byte-exact encoders for the picture formats the program embeds. BMP and
// the icon container are written by hand so that their layout (bit depth,
// header fields) does not depend on Qt's image writers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// A 24-bit BMP file; transparent pixels are written as their unpremultiplied colour.
QByteArray encodeBmp24(const QImage &image);

// A PNG file with 8 bits per channel and an alpha channel (colour type 6).
QByteArray encodePngRgba(const QImage &image);

struct IconImage {
    enum class Payload { Dib24, Dib32, Png };
    QImage image;
    Payload payload;
};

// An ICO file holding the given images in the given order.
QByteArray encodeIco(const QList<IconImage> &images);
