// What `kvzelmo --check` says about touch and pen devices: one line per
// device with the monitor it belongs to and whether its matrix is in place.
#pragma once

#include <QStringList>

QStringList TouchDeviceCheckLines();
