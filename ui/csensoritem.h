// The GUI side's record of one registered sensor: identity, the direction its
// icon draws, and the per-sensor settings the rotation logic needs.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>

struct RegDeviceParam;

class CSensorItem {
public:
    explicit CSensorItem(const RegDeviceParam* param);

    QString idString;                       // key of every per-sensor setting
    int64_t deviceId = 0;
    std::atomic<uint8_t> orientationValue{0};  // written by receive threads, read by painting
    uint8_t modelCode = 0;
    uint16_t functionBits = 0;
    std::atomic<bool> disabled{false};      // read by receive threads and painting
    int32_t pasteOnSideType = 0;
    int32_t pasteOrientationType = 0;
};

// The sensor's text identifier: the eight bytes of deviceId, least
// significant first, as unsigned decimals joined without separator.
QString SensorIdString(int64_t deviceId);
