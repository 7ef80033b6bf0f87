// What the desktop interface and the command-line clients learn about one
// sensor, and how a change asked from outside the panel went.
#pragma once

#include <QString>

struct SensorStatus {
    QString id;         // the sensor's identifier (the key of its settings)
    QString port;       // the serial port its session reads
    QString monitor;    // the paired monitor's name; empty while it waits
    QString direction;  // "up", "right", "down", "left", or "none" before the first report
    QString rotation;   // the rotation word that direction asks of its monitor; empty without one
    bool enabled = true;
};

enum class PanelChange {
    Done,
    UnknownSensor,
    UnknownMonitor,
    NotSaved,  // the settings file did not take the change
    Locked,    // the administrator fixed that setting: nothing changed
};

// "up", "right", "down", "left" for the direction codes 4, 2, 1, 3 (the way
// the sensor icon's arrow points); "none" for 0 and anything else.
QString DirectionWord(int direction);
