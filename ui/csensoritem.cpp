/*
 * Builds a sensor's record from its registration values and its stored settings, and formats the
 * identifier that keys those settings.
 */
#include "ui/csensoritem.h"

#include "serial/reg_device_param.h"
#include "ui/cutil.h"

CSensorItem::CSensorItem(const RegDeviceParam* param)
    : idString(SensorIdString(param->deviceId)),
      deviceId(param->deviceId),
      modelCode(param->modelCode),
      functionBits(param->functionBits) {
    disabled = CUtil::GetSensorDisableStatus(idString);
    int side = 0;
    int turn = 0;
    CUtil::GetSensorPasteSettings(idString, side, turn);
    pasteOnSideType = side;
    pasteOrientationType = turn;
}

// Each byte becomes one to three digits with no padding: deviceId 0x0102 gives "2", "1" and six
// "0", so "21000000".
QString SensorIdString(int64_t deviceId) {
    const auto bits = static_cast<uint64_t>(deviceId);
    QString text;
    for (int i = 0; i < 8; ++i)
        text += QString::number((bits >> (8 * i)) & 0xFF);
    return text;
}
