#include "ui/cmysensorbmp.h"

#include "ui/csensoritem.h"

CMySensorBmp::CMySensorBmp(QWidget* parent, const RegDeviceParam* param)
    : QWidget(parent), sensorItem(new CSensorItem(param)), deviceParam(new RegDeviceParam(*param)) {}
CMySensorBmp::~CMySensorBmp() {
    delete sensorItem;
    delete deviceParam;
}
QString CMySensorBmp::GetIDString() const { return sensorItem->idString; }
uint8_t CMySensorBmp::GetOrientaitonValue() const { return sensorItem->orientationValue; }
void CMySensorBmp::SetOrientaitonValue(uint8_t value) { sensorItem->orientationValue = value; }
CMyDisplayBmp* CMySensorBmp::GetLinkedDisplay() const { return linkedDisplay; }
void CMySensorBmp::SetLinkedDisplay(CMyDisplayBmp* display) { linkedDisplay = display; }
CMySensorBmp* CMySensorBmp::Clone() const { return new CMySensorBmp(parentWidget(), deviceParam); }
void CMySensorBmp::ShowConfigDlg() {}
void CMySensorBmp::RefreshTickcount() {}
bool CMySensorBmp::IsExpired() const { return false; }
bool CMySensorBmp::GetRefreshFlg() const { return refreshFlg; }
void CMySensorBmp::SetRefreshFlg(int flag) { refreshFlg = flag != 0; }
void CMySensorBmp::mousePressEvent(QMouseEvent*) {}
void CMySensorBmp::mouseReleaseEvent(QMouseEvent*) {}
void CMySensorBmp::mouseMoveEvent(QMouseEvent*) {}
void CMySensorBmp::paintEvent(QPaintEvent*) {}
void CMySensorBmp::showContextMenu() {}
