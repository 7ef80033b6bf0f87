#include "ui/kvhomewindow.h"

bool KVHomeWindow::sensorDragDown(QPoint, CMySensorBmp*) { return false; }
