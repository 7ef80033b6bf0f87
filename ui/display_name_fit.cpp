/*
 * Shrinks or elides a display name to fit a width, and measures the circle's width along a given
 * line.
 */
#include "ui/display_name_fit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 4;

}  // namespace

FittedName FitName(const QString& name, const QFont& font, int width) {
    FittedName fitted{font, name};
    const int start = QFontInfo(font).pixelSize();
    // A 15 pixel font gives a floor of (30 + 2) / 3 = 10 pixels; the floor never drops below 6.
    const int smallest = std::max(6, (start * 2 + 2) / 3);
    for (int pixels = start; pixels >= smallest; --pixels) {
        fitted.font.setPixelSize(pixels);
        if (QFontMetrics(fitted.font).horizontalAdvance(name) <= width)
            return fitted;
    }
    fitted.text = QFontMetrics(fitted.font).elidedText(name, Qt::ElideMiddle, width);
    return fitted;
}

int WidthInsideCircle(int iconWidth, int iconHeight, int y) {
    // For a 129 x 129 icon the radius is 54.5; at y 30, dy is -34.5, so 2 * sqrt(2970.25 -
    // 1190.25) truncates to 84, and 76 after the margins.
    const double radius = std::min(iconWidth, iconHeight) / 2.0 - 10;
    const double dy = y - iconHeight / 2.0;
    if (radius <= 0 || std::abs(dy) >= radius)
        return 0;
    return std::max(0, int(2 * std::sqrt(radius * radius - dy * dy)) - 2 * kMargin);
}
