// Description of a registered sensor, handed from a receive thread to the GUI thread.
#pragma once

#include <cstdint>

struct RegDeviceParam {
    uint32_t instanceNumber = 0;  // from gDeviceIntanceID: 1, 2, ...
    int32_t reserved = 0;         // always 0
    int64_t deviceId = 0;         // 56-bit identity
    uint8_t modelCode = 0;
    uint16_t functionBits = 0;
};
