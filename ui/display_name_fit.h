// A display icon writes its connector name across the top of its round
// picture. Long names (HEADLESS-1, DisplayPort-1) would run past the circle:
// they get a smaller font first and lose their middle after that.
#pragma once

#include <QFont>
#include <QString>

struct FittedName {
    QFont font;
    QString text;
};

// `name` in `font`, or a smaller one down to two thirds of its size, or at
// that size with its middle elided: whichever first fits in `width`.
FittedName FitName(const QString& name, const QFont& font, int width);

// The width inside the circle of an icon of `iconWidth` x `iconHeight`
// (the picture fills it less 10 pixels all round) along the line `y`,
// less a small margin.
int WidthInsideCircle(int iconWidth, int iconHeight, int y);
