#include "writers.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdint>

namespace {

void putU16(QByteArray &out, uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray &out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xff));
}

int paddedRowBytes(int width, int bitCount)
{
    return ((width * bitCount + 31) / 32) * 4;
}

// BITMAPINFOHEADER. Icons store the colour rows and the mask rows together,
// which is why their height is given twice.
QByteArray infoHeader(int width, int height, int bitCount, uint32_t imageBytes)
{
    QByteArray h;
    putU32(h, 40);
    putU32(h, uint32_t(width));
    putU32(h, uint32_t(height));
    putU16(h, 1);
    putU16(h, uint16_t(bitCount));
    putU32(h, 0); // BI_RGB
    putU32(h, imageBytes);
    putU32(h, 2835); // 72 dpi
    putU32(h, 2835);
    putU32(h, 0);
    putU32(h, 0);
    return h;
}

// Bottom-up colour rows, BGR or BGRA, each padded to 4 bytes.
QByteArray colourRows(const QImage &argb, int bitCount)
{
    const int rowBytes = paddedRowBytes(argb.width(), bitCount);
    QByteArray rows;
    rows.reserve(rowBytes * argb.height());
    for (int y = argb.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QByteArray row;
        for (int x = 0; x < argb.width(); ++x) {
            row.append(char(qBlue(line[x])));
            row.append(char(qGreen(line[x])));
            row.append(char(qRed(line[x])));
            if (bitCount == 32)
                row.append(char(qAlpha(line[x])));
        }
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        rows.append(row);
    }
    return rows;
}

// Bottom-up 1-bit mask rows; a set bit leaves the screen showing through.
QByteArray maskRows(const QImage &argb, int alphaThreshold)
{
    const int rowBytes = paddedRowBytes(argb.width(), 1);
    QByteArray rows;
    for (int y = argb.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < alphaThreshold)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        rows.append(row);
    }
    return rows;
}

QByteArray iconDib(const QImage &image, int bitCount)
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (bitCount == 24) {
        // Without an alpha channel the mask alone decides what shows: pixels
        // that are mostly covered keep their full colour, the rest go clear
        // and are written black, as the mask expects.
        for (int y = 0; y < argb.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                line[x] = qAlpha(line[x]) >= 128 ? (line[x] | 0xff000000u) : 0u;
        }
    }
    const QByteArray colour = colourRows(argb, bitCount);
    const QByteArray mask = maskRows(argb, bitCount == 24 ? 128 : 1);
    QByteArray dib = infoHeader(argb.width(), argb.height() * 2, bitCount,
                                uint32_t(colour.size() + mask.size()));
    dib.append(colour);
    dib.append(mask);
    return dib;
}

} // namespace

QByteArray encodeBmp24(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QByteArray rows = colourRows(argb, 24);
    const uint32_t offset = 14 + 40;
    QByteArray out;
    out.append("BM");
    putU32(out, offset + uint32_t(rows.size()));
    putU16(out, 0);
    putU16(out, 0);
    putU32(out, offset);
    out.append(infoHeader(argb.width(), argb.height(), 24, uint32_t(rows.size())));
    out.append(rows);
    return out;
}

QByteArray encodePngRgba(const QImage &image)
{
    // Qt writes an alpha channel for every ARGB32 image, opaque or not.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(100); // Qt maps 0..100 onto zlib levels 0..9
    if (!writer.write(argb))
        return QByteArray();
    return out;
}

QByteArray encodeIco(const QList<IconImage> &images)
{
    QList<QByteArray> payloads;
    QList<int> bitCounts;
    for (const IconImage &icon : images) {
        switch (icon.payload) {
        case IconImage::Payload::Dib24:
            payloads.append(iconDib(icon.image, 24));
            bitCounts.append(24);
            break;
        case IconImage::Payload::Dib32:
            payloads.append(iconDib(icon.image, 32));
            bitCounts.append(32);
            break;
        case IconImage::Payload::Png:
            payloads.append(encodePngRgba(icon.image));
            bitCounts.append(32);
            break;
        }
    }

    QByteArray out;
    putU16(out, 0);
    putU16(out, 1); // icon, not cursor
    putU16(out, uint16_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QImage &img = images[i].image;
        // A dimension of 256 does not fit the byte and is written as 0.
        out.append(char(img.width() >= 256 ? 0 : img.width()));
        out.append(char(img.height() >= 256 ? 0 : img.height()));
        out.append('\0'); // no palette
        out.append('\0');
        putU16(out, 1);
        putU16(out, uint16_t(bitCounts[i]));
        putU32(out, uint32_t(payloads[i].size()));
        putU32(out, offset);
        offset += uint32_t(payloads[i].size());
    }
    for (const QByteArray &payload : payloads)
        out.append(payload);
    return out;
}
