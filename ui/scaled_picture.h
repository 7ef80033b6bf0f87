// The compiled-in pictures at the screen's scale: on a screen drawn at more
// than 100 % the "@2x" twin (twice the pixels) is taken, so scaling up never
// blurs the panel.
#pragma once

#include <QPixmap>
#include <QString>

// `path` is the plain picture's resource path (":/image/name.png").
QPixmap ScaledPicture(const QString& path, qreal devicePixelRatio);
