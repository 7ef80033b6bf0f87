// One JSON object per line for what the parser reports; shared by the
// decode and live modes so that both print identical lines.
#pragma once

#include <cstdint>
#include <string>

struct DeviceInfoEvent {
    bool accepted;
    uint8_t firstByte;
    uint64_t deviceId;
    uint8_t modelCode;
    uint16_t functionBits;
    uint8_t deviceClass;
};

std::string DeviceInfoEventJson(const DeviceInfoEvent& event);
std::string OrientationEventJson(uint8_t direction);
std::string ResultEventJson(int chunk, int32_t code);
