// The display icon's painting, checked on rendered pixels: the monitor
// picture inside a 10-pixel margin, the name in white across the top band.
#include "ui/cmydisplaybmp.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// On black, so that the white name and the picture stand out.
QImage Render(QSize size, const QString& name, int fontPixels = 0) {
    CMyDisplayBmp icon(nullptr, 0);
    QPalette palette = icon.palette();
    palette.setColor(QPalette::Window, Qt::black);
    icon.setPalette(palette);
    if (fontPixels > 0) {
        QFont font = icon.font();
        font.setPixelSize(fontPixels);
        icon.setFont(font);
    }
    icon.resize(size);
    icon.GetDisplayItem()->displayName = name;
    return icon.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Changes {
    QRect box;        // bounding box of the pixels that differ
    int whitest = 0;  // the highest min(r, g, b) among them
};

std::optional<Changes> Compare(const QImage& a, const QImage& b) {
    Changes c;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            if (p == b.pixel(x, y)) continue;
            c.box |= QRect(x, y, 1, 1);
            c.whitest = std::max(c.whitest, std::min({qRed(p), qGreen(p), qBlue(p)}));
        }
    if (c.box.isNull()) return std::nullopt;
    return c;
}

// Whether a point lies inside the icon's round picture (the picture fills
// the icon less 10 pixels all round).
bool InsideCircle(const QSize& icon, const QPoint& p) {
    const double r = std::min(icon.width(), icon.height()) / 2.0 - 10;
    const double dx = p.x() + 0.5 - icon.width() / 2.0, dy = p.y() + 0.5 - icon.height() / 2.0;
    return dx * dx + dy * dy <= r * r;
}

TEST(DisplayIconPaintTest, NameIsWhiteCentredInsideTheCircleAndTheTopBand) {
    const QString longName = "a monitor name far too long to fit across the icon";
    struct Case {
        const char* what;
        QSize size;
        QString name;
        int fontPixels;
        bool shrunk;  // drawn smaller (or elided), so its strokes are thinner
    };
    const Case cases[] = {
        {"short name", QSize(129, 129), "DUMMY0", 0, false},
        {"short name, wider icon", QSize(200, 150), "HDMI-1", 0, false},
        {"phoc's names", QSize(129, 129), "HEADLESS-1", 0, true},
        {"AMD's X11 names", QSize(129, 129), "DisplayPort-1", 0, true},
        {"long name: its middle goes", QSize(129, 129), longName, 0, true},
        {"font taller than the band", QSize(129, 129), "Hg", 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto changes = Compare(Render(c.size, c.name, c.fontPixels), Render(c.size, QString(), c.fontPixels));
        ASSERT_TRUE(changes.has_value()) << "the name was not drawn";
        const QRect band(0, 20, c.size.width(), 18);
        EXPECT_TRUE(band.contains(changes->box)) << "drawn in " << changes->box.x() << "," << changes->box.y() << " "
                                                 << changes->box.width() << "x" << changes->box.height();
        EXPECT_GE(changes->whitest, c.shrunk ? 200 : 250);
        EXPECT_NEAR(changes->box.center().x(), c.size.width() / 2, 3);
        if (c.fontPixels == 0) {
            EXPECT_TRUE(InsideCircle(c.size, changes->box.topLeft()) && InsideCircle(c.size, changes->box.topRight()))
                << "runs past the circle: " << changes->box.left() << " to " << changes->box.right();
        }
    }
}

TEST(DisplayIconPaintTest, PictureIsScaledIntoTheMargin) {
    // Until the picture is drawn there is nothing to check; once the file
    // exists it must also be compiled in.
    if (!QFile::exists(KVZELMO_RESOURCES_DIR "/image/display.png")) GTEST_SKIP() << "no resources/image/display.png yet";
    const QImage picture = QPixmap(":/image/display.png").toImage();
    ASSERT_FALSE(picture.isNull()) << "resources/image/display.png is not loadable as :/image/display.png";

    // The picture's visible part, as fractions of its size.
    QRect opaque;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 0) opaque |= QRect(x, y, 1, 1);
    ASSERT_FALSE(opaque.isNull());

    for (const QSize size : {QSize(129, 129), QSize(200, 150)}) {
        SCOPED_TRACE(size.width());
        QImage black(size, QImage::Format_RGB32);
        black.fill(Qt::black);
        const auto changes = Compare(Render(size, QString()), black);
        ASSERT_TRUE(changes.has_value()) << "nothing drawn";
        // Where the visible part lands once the picture fills (10, 10, W-20, H-20).
        const double sx = (size.width() - 20.0) / picture.width();
        const double sy = (size.height() - 20.0) / picture.height();
        EXPECT_NEAR(changes->box.left(), 10 + opaque.left() * sx, 2);
        EXPECT_NEAR(changes->box.top(), 10 + opaque.top() * sy, 2);
        EXPECT_NEAR(changes->box.right() + 1, 10 + (opaque.right() + 1) * sx, 2);
        EXPECT_NEAR(changes->box.bottom() + 1, 10 + (opaque.bottom() + 1) * sy, 2);
    }
}

}  // namespace
