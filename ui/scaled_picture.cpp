#include "ui/scaled_picture.h"

#include <QFile>

QPixmap ScaledPicture(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        const QString twin = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
        // QPixmap keeps loaded files in QPixmapCache: loading per paint is cheap.
        if (QFile::exists(twin))
            return QPixmap(twin);
    }
    return QPixmap(path);
}
