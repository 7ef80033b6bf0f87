#include "ui/kvhomewindow.h"

void KVHomeWindow::comPortCheck() {}
void KVHomeWindow::reg_Device_Info_Call_Back(int, unsigned int, long long, unsigned char, unsigned char,
                                             unsigned short) {}
void KVHomeWindow::createSensorDeviceNotify(RegDeviceParam* rdp) { delete rdp; }
void KVHomeWindow::createSensorDevice(RegDeviceParam*) {}
void KVHomeWindow::refreshModuleFunctions(long long, int) {}
void KVHomeWindow::refreshDeviceName() {}
