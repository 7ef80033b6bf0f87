// The drawing of every picture, each at the pixel size the program shows.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Every picture is drawn in the pixel sizes below and rendered at this scale:
// 1 for the plain files, 2 for their "@2x" twins (high-resolution screens).
void setRenderScale(int scale);
// An empty ARGB image of width x height (in the sizes below) at the render
// scale; a painter on it draws in those sizes.
QImage canvas(int width, int height);

enum class ButtonGlyph { Close, Dash, Gear };

// Title-bar button face: a glyph on the panel's light grey.
QImage titleButton(ButtonGlyph glyph, const QColor &colour, int width, int height);

// Window background, 729 x 444: blue title band with emblem and title,
// light notch behind the buttons, light grey body.
QImage windowBackground(const QString &title, const QString &fontFamily);

// Light bulb beside the drag hint, 30 x 35, on the body's grey.
QImage hintBulb();

struct MonitorStyle {
    qreal footHalfWidth = 0.26; // of the monitor's width
    qreal neckWidth = 1.0;      // of the outline's stroke
    QColor glass = Qt::transparent;
};

// Monitor outline inside `area` (screen, neck and foot). Returns the screen's
// inner rectangle so that callers can put things on it.
QRectF drawMonitorOutline(QPainter &p, const QRectF &area, qreal stroke, const QColor &colour,
                          const MonitorStyle &style = {});

// Display icon, 640 x 640: white monitor outline on a dark blue disc.
QImage displayPicture();

// Application icon at one size: monitor on a rounded dark blue square.
QImage applicationIcon(int size);

// Sensor icon picture, 43 x 54. `arrowDegrees` turns the arrow clockwise from
// pointing up; a negative value draws the sensor without an arrow.
QImage sensorPicture(int arrowDegrees);

// Overlay on a disabled sensor, 18 x 30.
QImage sensorDisabledMark();

// Configuration-dialog sensor for paste orientation 0..3: the cable leaves
// downward, to the left, upward and to the right in turn.
QImage sensorSettingPicture(int pasteOrientation);
