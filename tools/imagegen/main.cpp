// Renders the program's 21 pictures, and each but the icon file at twice the
// size as NAME@2x, into a directory:
//   kvzelmo-imagegen OUTDIR [--mock MOCKDIR]
// With --mock it also writes panel previews (nearest-pixel and smooth scaling).
#include "artwork.h"
#include "fonts.h"
#include "mock.h"
#include "palette.h"
#include "writers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

// One output file: its name and a closure that renders and encodes it when called, so it uses
// whatever render scale is set at that moment.
struct Picture {
    const char *name;
    std::function<QByteArray()> render;
};

std::vector<Picture> catalogue(const QString &family)
{
    using G = ButtonGlyph;
    // Every button face is 24 pixels tall; the close faces are 26 wide, and the dash and gear
    // faces 27.
    auto bmpButton = [](G glyph, const QColor &colour, int width) {
        return [=] { return encodeBmp24(titleButton(glyph, colour, width, 24)); };
    };
    auto sensor = [](int degrees) { return [=] { return encodePngRgba(sensorPicture(degrees)); }; };
    auto setting = [](int orientation) {
        return [=] { return encodePngRgba(sensorSettingPicture(orientation)); };
    };
    return {
        {"bitmap2.bmp", bmpButton(G::Close, palette::glyphGreen, 26)},
        {"bitmap3.bmp", bmpButton(G::Close, palette::glyphDark, 26)},
        {"bitmap4.bmp", bmpButton(G::Dash, palette::glyphGreen, 27)},
        {"bitmap5.bmp", bmpButton(G::Dash, palette::glyphDark, 27)},
        {"bitmap6.bmp", bmpButton(G::Gear, palette::glyphGreen, 27)},
        {"bmp00001.bmp", bmpButton(G::Gear, palette::glyphDark, 27)},
        {"bmp00002_15.bmp",
         [=] { return encodeBmp24(windowBackground(QString::fromUtf8("Zelmo 显示器方向传感器"), family)); }},
        {"bmp00002_15_cn.bmp",
         [=] { return encodeBmp24(windowBackground(QStringLiteral("Zelmo Orientation Sensor"), family)); }},
        {"display.png", [] { return encodePngRgba(displayPicture()); }},
        {"hint.bmp", [] { return encodeBmp24(hintBulb()); }},
        {"KVOrientationSensor.ico",
         [] {
             using P = IconImage::Payload;
             // Five sizes go into one file, in this directory order: 16 as a 24-bit bitmap with
             // mask, 256 as PNG, and 48, 32 and 24 as 32-bit bitmaps.
             return encodeIco({{applicationIcon(16), P::Dib24},
                               {applicationIcon(256), P::Png},
                               {applicationIcon(48), P::Dib32},
                               {applicationIcon(32), P::Dib32},
                               {applicationIcon(24), P::Dib32}});
         }},
        {"sensor_0.png", sensor(0)},
        {"sensor_90.png", sensor(90)},
        {"sensor_180.png", sensor(180)},
        {"sensor_270.png", sensor(270)},
        {"sensor_bk.png", sensor(-1)},
        {"sensor_disable.png", [] { return encodePngRgba(sensorDisabledMark()); }},
        {"sensorSettingIcon.png", setting(0)},
        {"sensorSettingIcon_1.png", setting(1)},
        {"sensorSettingIcon_2.png", setting(2)},
        {"sensorSettingIcon_3.png", setting(3)},
    };
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Succeeds only when the file opens, is truncated and takes every byte.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Rendering needs fonts but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    // The arguments after the program name; the first must be OUTDIR.
    const QStringList args = app.arguments().mid(1);
    const int mockAt = args.indexOf(QStringLiteral("--mock"));
    // Rejects an empty list, a first argument that is an option (so "--mock M OUT" fails too), and
    // --mock with nothing after it. For "out --mock", mockAt is 1 and 1 + 1 >= 2.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')) ||
        (mockAt >= 0 && mockAt + 1 >= args.size())) {
        err << "usage: kvzelmo-imagegen OUTDIR [--mock MOCKDIR]\n";
        return 2;
    }
    const QDir outDir(args.first());
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(outDir.path())) {
        err << "cannot create " << outDir.path() << "\n";
        return 1;
    }

    // Titles and mock labels all use this family, so a missing font stops the run before any file
    // is written.
    const QString family = loadTitleFontFamily();
    if (family.isEmpty()) {
        err << "cannot load the title font\n";
        return 1;
    }

    // Holds the encoded scale-1 files by name, which the mock reads back.
    QMap<QString, QByteArray> files;
    // Twice the size for 200 % screens, "name@2x.ext", which Qt picks there.
    // The icon file holds its own sizes.
    for (const int scale : {1, 2}) {
        // Set before the catalogue renders, since canvas reads it on each call.
        setRenderScale(scale);
        for (const Picture &pic : catalogue(family)) {
            QString name = QString::fromLatin1(pic.name);
            if (scale == 2) {
                // The icon file is written once, at scale 1 only.
                if (name.endsWith(QLatin1String(".ico")))
                    continue;
                const int dot = name.lastIndexOf(QLatin1Char('.'));
                name.insert(dot, QStringLiteral("@2x"));
            }
            const QByteArray bytes = pic.render();
            // An empty result counts as failure, which is how encodePngRgba reports a failed
            // write.
            if (bytes.isEmpty() || !writeFile(outDir.filePath(name), bytes)) {
                err << "cannot write " << name << "\n";
                return 1;
            }
            if (scale == 1)
                files.insert(name, bytes);
        }
    }
    // Restores scale 1 for anything drawn afterwards.
    setRenderScale(1);

    if (mockAt >= 0) {
        const QDir mockDir(args.at(mockAt + 1));
        QDir().mkpath(mockDir.path());
        // Both previews decode the same scale-1 bytes; only the scaling of the pictures differs.
        composePanelMock(files, family, false).save(mockDir.filePath(QStringLiteral("panel-nearest.png")));
        composePanelMock(files, family, true).save(mockDir.filePath(QStringLiteral("panel-smooth.png")));
    }
    return 0;
}
