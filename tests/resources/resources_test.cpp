// The compiled-in pictures: every path loads at the size the panel expects,
// in the file format the panel's loaders and other tools rely on.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// Picks which byte-level check runs on the raw file.
enum class Kind { Bmp24, PngRgba, Ico };

// The name is relative to :/image/; width and height must match both the decoded image and the
// header fields.
struct Picture {
    const char *name;
    Kind kind;
    int width;
    int height;
};

// Makes gtest print a failing parameter by its file name only.
void PrintTo(const Picture &p, std::ostream *os) { *os << p.name; }

const Picture kPictures[] = {
    {"bitmap2.bmp", Kind::Bmp24, 26, 24},
    {"bitmap3.bmp", Kind::Bmp24, 26, 24},
    {"bitmap4.bmp", Kind::Bmp24, 27, 24},
    {"bitmap5.bmp", Kind::Bmp24, 27, 24},
    {"bitmap6.bmp", Kind::Bmp24, 27, 24},
    {"bmp00001.bmp", Kind::Bmp24, 27, 24},
    {"bmp00002_15.bmp", Kind::Bmp24, 729, 444},
    {"bmp00002_15_cn.bmp", Kind::Bmp24, 729, 444},
    {"display.png", Kind::PngRgba, 640, 640},
    {"hint.bmp", Kind::Bmp24, 30, 35},
    {"KVOrientationSensor.ico", Kind::Ico, 16, 16},
    {"sensor_0.png", Kind::PngRgba, 43, 54},
    {"sensor_90.png", Kind::PngRgba, 43, 54},
    {"sensor_180.png", Kind::PngRgba, 43, 54},
    {"sensor_270.png", Kind::PngRgba, 43, 54},
    {"sensor_bk.png", Kind::PngRgba, 43, 54},
    {"sensor_disable.png", Kind::PngRgba, 18, 30},
    {"sensorSettingIcon.png", Kind::PngRgba, 110, 163},
    {"sensorSettingIcon_1.png", Kind::PngRgba, 163, 110},
    {"sensorSettingIcon_2.png", Kind::PngRgba, 110, 163},
    {"sensorSettingIcon_3.png", Kind::PngRgba, 163, 110},
};

// The resource prefix must match exactly, because lookup is case-sensitive.
QString resourcePath(const char *name) { return QStringLiteral(":/image/") + QLatin1String(name); }

// Each byte is cast to uint8_t before shifting, so a negative char cannot sign-extend into the
// result; callers check the file size first.
uint32_t le16(const QByteArray &b, int at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
uint32_t le32(const QByteArray &b, int at) { return le16(b, at) | le16(b, at + 2) << 16; }
// The first byte is widened to uint32_t before the shift by 24, so no int shift reaches the sign
// bit.
uint32_t be32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint8_t(b[at + 1]) << 16 | uint8_t(b[at + 2]) << 8 |
           uint8_t(b[at + 3]);
}

void expectBmp24(const QByteArray &b, const Picture &p)
{
    // 54 bytes is the 14-byte BMP file header plus the 40-byte info header checked below.
    ASSERT_GE(b.size(), 54);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(b, 2), uint32_t(b.size())) << "file size field";
    EXPECT_EQ(le32(b, 14), 40u) << "info header size";
    EXPECT_EQ(le32(b, 18), uint32_t(p.width));
    // A positive height means rows are stored bottom-up.
    EXPECT_EQ(le32(b, 22), uint32_t(p.height)) << "bottom-up rows";
    EXPECT_EQ(le16(b, 28), 24u) << "bits per pixel";
    EXPECT_EQ(le32(b, 30), 0u) << "uncompressed";
    // Each row is padded to a multiple of 4 bytes: a width of 27 gives 81 bytes, and (81 + 3) / 4
    // * 4 = 84.
    const uint32_t rowBytes = (uint32_t(p.width) * 3 + 3) / 4 * 4;
    // The pixel data offset plus all padded rows must end exactly at the end of the file.
    EXPECT_EQ(le32(b, 10) + rowBytes * uint32_t(p.height), uint32_t(b.size()));
}

void expectPngRgba(const QByteArray &b, const Picture &p)
{
    // 33 bytes covers the 8-byte signature, the IHDR chunk's length and type, its 13 data bytes
    // and its CRC.
    ASSERT_GE(b.size(), 33);
    EXPECT_EQ(b.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(b.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(be32(b, 16), uint32_t(p.width));
    EXPECT_EQ(be32(b, 20), uint32_t(p.height));
    EXPECT_EQ(int(b[24]), 8) << "bit depth";
    EXPECT_EQ(int(b[25]), 6) << "colour type RGBA";
}

void expectIco(const QByteArray &b, const QString &path)
{
    struct Entry {
        int size, bitCount;
    };
    // Entries must appear in this order, with the 16-pixel image at 24 bits and the rest at 32
    // bits.
    const Entry expected[] = {{16, 24}, {256, 32}, {48, 32}, {32, 32}, {24, 32}};
    const int count = int(std::size(expected));

    // The 6-byte directory header is followed by one 16-byte entry per image.
    ASSERT_GE(b.size(), 6 + 16 * count);
    EXPECT_EQ(le16(b, 0), 0u);
    EXPECT_EQ(le16(b, 2), 1u) << "icon, not cursor";
    ASSERT_EQ(le16(b, 4), uint32_t(count));

    QImageReader reader(path);
    ASSERT_EQ(reader.imageCount(), count) << reader.errorString().toStdString();
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const int at = 6 + 16 * i;
        // The one-byte size fields cannot hold 256, so a 256-pixel image is stored as 0.
        const int dim = expected[i].size == 256 ? 0 : expected[i].size;
        EXPECT_EQ(uint8_t(b[at]), dim);
        EXPECT_EQ(uint8_t(b[at + 1]), dim);
        EXPECT_EQ(le16(b, at + 6), uint32_t(expected[i].bitCount));
        // The image offset plus its size is added in 64 bits so the sum cannot wrap before it is
        // compared.
        const uint64_t end = uint64_t(le32(b, at + 12)) + le32(b, at + 8);
        EXPECT_LE(end, uint64_t(b.size())) << "payload inside the file";

        // Each entry must also decode at its listed size, not just be described correctly.
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage img = reader.read();
        EXPECT_EQ(img.width(), expected[i].size);
        EXPECT_EQ(img.height(), expected[i].size);
    }
}

class EmbeddedPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(EmbeddedPicture, LoadsAtItsSizeInItsFormat)
{
    const Picture &p = GetParam();
    const QString path = resourcePath(p.name);

    // Qt must decode the file at the listed size before its bytes are checked.
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << "cannot load " << p.name;
    EXPECT_EQ(image.width(), p.width);
    EXPECT_EQ(image.height(), p.height);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    switch (p.kind) {
    case Kind::Bmp24:
        expectBmp24(bytes, p);
        break;
    case Kind::PngRgba:
        expectPngRgba(bytes, p);
        break;
    case Kind::Ico:
        expectIco(bytes, path);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(All, EmbeddedPicture, ::testing::ValuesIn(kPictures),
                         [](const auto &info) {
                             // Characters other than letters and digits become underscores, as
                             // gtest test names require; "sensor_0.png" becomes "sensor_0_png".
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(EmbeddedPicturePath, IsCaseSensitive)
{
    EXPECT_FALSE(QImage(QStringLiteral(":/image/sensor_0.png")).isNull());
    // Changing the case of a single letter must make both loading and the existence check fail.
    EXPECT_TRUE(QImage(QStringLiteral(":/image/Sensor_0.png")).isNull());
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/image/Sensor_0.png")));
}

} // namespace
