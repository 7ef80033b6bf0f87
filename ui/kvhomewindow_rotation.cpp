#include "ui/kvhomewindow.h"

void KVHomeWindow::orientationChangeNotify(long long, int) {}
void setScreenOrientation(const QString&, const QString&) {}
