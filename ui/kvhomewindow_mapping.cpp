#include "ui/kvhomewindow.h"

void KVHomeWindow::refreshDisplayAndSensorMaps() {}
QString KVHomeWindow::getSensorMappedDisplayNameUIDString(const QString&) { return {}; }
bool KVHomeWindow::setSensorMappedDisplayNameUIDString(const QString&, const QString&) { return true; }
void KVHomeWindow::getSavedSensorDisplayListMap(QMap<QString, QString>&) {}
void KVHomeWindow::addErrorMsg(int, QString) {}
bool KVHomeWindow::removeErrorMsg(int) { return false; }
void KVHomeWindow::clearErrorMsg() {}
