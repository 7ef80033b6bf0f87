// What `kvzelmo --check` says about touch and pen devices: one line per
// device with the monitor it belongs to and whether its matrix is in place.
#pragma once

#include <QList>
#include <QString>

struct TouchCheckLine {
    bool problem = false;  // something keeps kvZelmo from mapping devices
    QString text;
};

QList<TouchCheckLine> TouchDeviceCheckLines();
