// The compiled-in pictures at the screen's scale: on a screen drawn at more
// than 100 % the "@2x" twin (twice the pixels) is taken, so scaling up never
// blurs the panel.
#pragma once

#include <QPixmap>
#include <QString>

// `path` is the plain picture's resource path (":/image/name.png").
QPixmap ScaledPicture(const QString& path, qreal devicePixelRatio);

// The picture drawn into `size` (logical pixels) at `devicePixelRatio`:
// decoded straight to the device pixels it fills, smoothly, and kept in
// QPixmapCache by size. A large picture drawn small (the 640-pixel monitor
// in its icon) then costs what the icon shows, not the whole picture.
QPixmap PictureAtSize(const QString& path, const QSize& size, qreal devicePixelRatio);
