#include "ui/scaled_picture.h"

#include <QFile>
#include <QImageReader>
#include <QPixmapCache>

namespace {

// The file that serves `devicePixelRatio`: the "@2x" twin above 100 %.
QString SourceFor(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        const QString twin = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
        if (QFile::exists(twin))
            return twin;
    }
    return path;
}

}  // namespace

QPixmap ScaledPicture(const QString& path, qreal devicePixelRatio)
{
    // QPixmap keeps loaded files in QPixmapCache: loading per paint is cheap.
    return QPixmap(SourceFor(path, devicePixelRatio));
}

QPixmap PictureAtSize(const QString& path, const QSize& size, qreal devicePixelRatio)
{
    const QSize devicePixels = size * devicePixelRatio;
    if (devicePixels.isEmpty())
        return QPixmap();
    const QString key = QStringLiteral("kvzelmo:%1@%2x%3").arg(path).arg(devicePixels.width()).arg(devicePixels.height());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    QImageReader reader(SourceFor(path, devicePixelRatio));
    reader.setScaledSize(devicePixels);
    const QImage image = reader.read();
    if (image.isNull())
        return QPixmap();
    // The handler may not scale itself; then it is done here, smoothly.
    picture = QPixmap::fromImage(image.size() == devicePixels
                                     ? image
                                     : image.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, picture);
    return picture;
}
