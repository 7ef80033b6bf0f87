// One port session's parser state with callbacks that print every event as
// a JSON line, followed by the result line of the chunk.
#pragma once

#include "protocol/parser.h"

#include <cstdint>
#include <ostream>

class ProbeParser {
public:
    explicit ProbeParser(std::ostream& out);
    ~ProbeParser();
    ProbeParser(const ProbeParser&) = delete;
    ProbeParser& operator=(const ProbeParser&) = delete;

    // Parses one chunk as received; returns DataComingProcess's result.
    int32_t Feed(const uint8_t* data, int32_t length);

private:
    static void OnOrientation(void* self, uint8_t direction);
    static void OnDeviceInfo(void* self, uint8_t firstByte);

    std::ostream& out_;
    DataComingProcess_Param* param_;
    bool deviceInfoReported_ = false;
    int chunk_ = 0;
};
