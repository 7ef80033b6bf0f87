// libFuzzer target: arbitrary bytes through one session's parser state, cut
// into chunks of varying size. The first input byte seeds the cut pattern.
#include "protocol/packet.h"
#include "protocol/parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void CheckDirection(void*, uint8_t) {}
void CheckDeviceInfo(void* userData, uint8_t)
{
    // Identities are 56-bit.
    if (static_cast<DataComingProcess_Param*>(userData)->deviceId >> 56)
        std::abort();
}
void CheckLedInfo(void*, uint8_t, uint8_t, uint8_t, const uint8_t*) {}
void CheckLedMode(void*, uint8_t, uint8_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t cuts = data[0] * 2654435761u + 1;
    ++data;
    --size;

    DataComingProcess_Param* param = NewDataComingProcessParam();
    param->userData = param;
    param->orientationCallback = CheckDirection;
    param->deviceInfoCallback = CheckDeviceInfo;
    param->ledInfoCallback = CheckLedInfo;
    param->ledModeCallback = CheckLedMode;

    size_t at = 0;
    while (at < size) {
        cuts = cuts * 1103515245u + 12345u;
        const size_t length = std::min<size_t>(size - at, 1 + (cuts >> 16) % 140);
        // Each chunk in its own exact allocation: a read past it is caught.
        std::vector<uint8_t> chunk(data + at, data + at + length);
        param->data = chunk.data();
        param->dataLength = static_cast<int32_t>(length);
        const int32_t result = DataComingProcess(param);
        if (result < 1 || result > 3 || param->fillOffset > 127 || param->bufferSize != kPacketBufferSize)
            std::abort();
        at += length;
    }
    DeleteDataComingProcessParam(param);
    return 0;
}
