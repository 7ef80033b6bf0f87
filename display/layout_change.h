// One turn as one change of the desk: the monitor's new rotation and the
// new position of every monitor that the layout rule moves, so that each
// desktop can apply it in a single call and never passes through a layout
// with a gap or an overlap.
#pragma once

#include <QPoint>
#include <QString>
#include <QVector>

#include "display/display_types.h"

struct LayoutChange {
    QString output;  // the monitor that turns
    DisplayRotation rotation = DisplayRotation::Normal;
    struct Move {
        QString output;
        QPoint position;
    };
    QVector<Move> moves;  // the turned monitor first if it moves, then the rest in list order
};

// The change that turns `output` on the desk `monitors` (as listed now).
// A monitor not in the list gets a lone turn with no moves.
LayoutChange ChangeForTurn(const DisplayMonitorList& monitors, const QString& output, DisplayRotation rotation);
