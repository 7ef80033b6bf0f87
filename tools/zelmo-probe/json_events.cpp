/*
 * Builds each event line by concatenation with a fixed key order and no spaces; std::to_string
 * prints every number, including the uint8_t fields, as decimal.
 */
#include "tools/zelmo-probe/json_events.h"

#include "protocol/device_info.h"

std::string DeviceInfoEventJson(const DeviceInfoEvent& event)
{
    // idString is decimal digits only, so it needs no escaping.
    return std::string("{\"event\":\"device_info\",\"accepted\":") + (event.accepted ? "true" : "false") +
           ",\"first\":" + std::to_string(event.firstByte) + ",\"deviceId\":" + std::to_string(event.deviceId) +
           ",\"idString\":\"" + DeviceIdString(static_cast<int64_t>(event.deviceId)) + "\"" +
           ",\"modelCode\":" + std::to_string(event.modelCode) +
           ",\"functionBits\":" + std::to_string(event.functionBits) +
           ",\"deviceClass\":" + std::to_string(event.deviceClass) + "}";
}

std::string OrientationEventJson(uint8_t direction)
{
    return "{\"event\":\"orientation\",\"direction\":" + std::to_string(direction) + "}";
}

// chunk is the caller's chunk number; code is the parser's result for that chunk.
std::string ResultEventJson(int chunk, int32_t code)
{
    return "{\"event\":\"result\",\"chunk\":" + std::to_string(chunk) + ",\"code\":" + std::to_string(code) + "}";
}
