/*
 * Reassembles reply packets from byte chunks fed one at a time through DataComingProcess, and
 * keeps its state in a DataComingProcess_Param, so a packet may span chunks. fillOffset drives the
 * steps. While it is negative, bytes are scanned for the sync byte. From 0 to 5 the header is
 * collected, and after that the payload, up to the header's length byte. A complete packet goes to
 * CommandProcess, which tests the checksum and dispatches on the command byte. The handlers read
 * the payload from packetBuffer, update the state and call the registered callbacks with userData;
 * the orientation handler also debounces newer sensors' readings.
 */
#include "protocol/parser.h"

#include "protocol/packet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// fillOffset must be signed 8-bit on every target: plain char is unsigned on
// ARM64, where a "char" offset of -1 would read as 255 and never hunt.
static_assert(std::is_same<decltype(DataComingProcess_Param::fillOffset), int8_t>::value,
              "fillOffset must be a signed 8-bit value");
// 6 + 121 = 127 is the largest value an int8_t fillOffset can hold.
static_assert(kPacketHeaderSize + kMaxReceivePayload <= 127, "a packet must fit in fillOffset");
static_assert(kPacketHeaderSize + kMaxReceivePayload <= kPacketBufferSize, "a packet must fit in the buffer");

DataComingProcess_Param* NewDataComingProcessParam()
{
    auto* param = new DataComingProcess_Param{};
    // Zero-filled buffer; a fillOffset of -1 starts the parser hunting for the sync byte.
    param->packetBuffer = new uint8_t[kPacketBufferSize]{};
    param->bufferSize = kPacketBufferSize;
    param->fillOffset = -1;
    return param;
}

void DeleteDataComingProcessParam(DataComingProcess_Param* param)
{
    // Null is ignored; packetBuffer must come from new[], as NewDataComingProcessParam provides.
    if (param == nullptr)
        return;
    delete[] param->packetBuffer;
    delete param;
}

namespace {

// Largest packet this state can hold: the 8-bit fillOffset and the buffer
// both bound it.
int32_t MaxPacketLength(const DataComingProcess_Param* param)
{
    // With the default 256-byte buffer the bound is 127.
    return std::min<int32_t>(kPacketHeaderSize + kMaxReceivePayload, param->bufferSize);
}

}  // namespace

int32_t DataComingProcess(DataComingProcess_Param* param)
{
    if (param->dataLength == 0 || param->data == nullptr)
        return kEmptyChunk;

    uint8_t* const buffer = param->packetBuffer;
    const uint8_t* const data = param->data;
    int32_t position = 0;
    while (position < param->dataLength) {
        const int32_t left = param->dataLength - position;
        if (param->fillOffset < 0) {
            // Bytes before the sync byte are dropped one at a time. The sync byte itself is not
            // stored, so buffer[0] is the version.
            if (data[position++] == kSyncByte)
                param->fillOffset = 0;
        } else if (param->fillOffset < kPacketHeaderSize) {
            // The header may be split across chunks: 4 header bytes at the end of one chunk leave
            // fillOffset at 4, and the next chunk supplies the last two.
            const int32_t count = std::min(left, kPacketHeaderSize - param->fillOffset);
            std::memcpy(buffer + param->fillOffset, data + position, static_cast<size_t>(count));
            param->fillOffset = static_cast<int8_t>(param->fillOffset + count);
            position += count;
        } else {
            // These are set before the length check, so a packet that is given up still overwrites
            // them.
            param->protocolVersion = buffer[0];
            param->protocolRevision = buffer[1];
            // A length byte of 6 gives a total of 12; 200 gives 206, which is above 127, so the
            // packet is given up.
            const int32_t total = buffer[3] + kPacketHeaderSize;
            if (total > MaxPacketLength(param)) {
                // Could never complete: give it up and hunt from this byte on.
                param->fillOffset = -1;
                // position is not advanced, so the current byte is tested again as a sync
                // candidate.
                continue;
            }
            // A packet whose length byte is 0 completes here with count 0, but only after one more
            // byte arrives, since the loop runs only while bytes are left.
            const int32_t count = std::min(left, total - param->fillOffset);
            std::memcpy(buffer + param->fillOffset, data + position, static_cast<size_t>(count));
            param->fillOffset = static_cast<int8_t>(param->fillOffset + count);
            position += count;
            if (param->fillOffset == total) {
                const int32_t result = CommandProcess(param);
                param->fillOffset = -1;
                return result;  // the rest of the chunk is dropped
            }
        }
    }
    return kChunkConsumed;
}

int32_t CommandProcess(DataComingProcess_Param* param)
{
    uint8_t* const buffer = param->packetBuffer;
    // The field is read high byte first here, while the request builders write theirs low byte
    // first.
    const uint16_t received = static_cast<uint16_t>(buffer[4] << 8 | buffer[5]);
    if (received != 0) {
        // The sum is computed with the field zeroed, so the field is cleared in the stored packet
        // before summing. A zero field skips the test entirely.
        buffer[4] = 0;
        buffer[5] = 0;
        // For an odd total GetCheckSum gives 0, so a non-zero field then always fails.
        if (GetCheckSum(buffer, buffer[3] + kPacketHeaderSize) != received)
            return kBadChecksum;
    }

    switch (buffer[2]) {
    case REPLY_DEVICE_INFO:
        return CMD_Get_Device_Info_Response_Handler(param);
    case REPLY_LED_INFO:
        return CMD_Get_LED_Info_Response_Handler(param);
    case REPLY_ORIENTATION_INFO:
        return CMD_Orientation_Info_Handler(param);
    case REPLY_LED_MODE:
        return CMD_Set_LED_Mode_Response_Handler(param);
    default:
        return kUnknownCommand;
    }
}

namespace {

int16_t ReadBigEndian16(const uint8_t* bytes)
{
    return static_cast<int16_t>(bytes[0] << 8 | bytes[1]);
}

void Report(DataComingProcess_Param* param, uint8_t direction)
{
    if (param->orientationCallback != nullptr)
        param->orientationCallback(param->userData, direction);
}

}  // namespace

int32_t CMD_Orientation_Info_Handler(DataComingProcess_Param* param)
{
    const uint8_t* const payload = param->packetBuffer + kPacketHeaderSize;
    // Version 1 and below pass payload byte 0 on unchanged, even values above 4.
    if (param->protocolVersion <= 1) {
        // Older sensors classify on their own and are passed on undebounced.
        param->oldDirection = payload[0];
        Report(param, payload[0]);
        return kHandled;
    }

    param->x = ReadBigEndian16(payload);
    param->y = ReadBigEndian16(payload + 2);
    param->z = ReadBigEndian16(payload + 4);
    // x, y and z are kept even when the reading falls in between.
    const uint8_t direction = ConverToDirection(param->x, param->y, param->z);
    if (direction == 0) {
        // A reading in between neither reports a direction nor breaks the agreement.
        Report(param, 0);
        return kHandled;
    }
    // A direction is reported only when two non-zero readings in a row agree: 2 then 2 reports 2,
    // while 2 then 3 reports nothing. Zero readings in between leave latestReading untouched.
    param->previousReading = param->latestReading;
    param->latestReading = direction;
    // latestReading starts at 0, so the first non-zero reading is never reported.
    if (direction == param->previousReading)
        Report(param, direction);
    return kHandled;
}

int32_t CMD_Get_LED_Info_Response_Handler(DataComingProcess_Param* param)
{
    const uint8_t* const payload = param->packetBuffer + kPacketHeaderSize;
    if (param->ledInfoCallback != nullptr)
        param->ledInfoCallback(param->userData, payload[0], payload[1], payload[2], payload + 3);
    return kHandled;
}

int32_t CMD_Set_LED_Mode_Response_Handler(DataComingProcess_Param* param)
{
    const uint8_t* const payload = param->packetBuffer + kPacketHeaderSize;
    if (param->ledModeCallback != nullptr)
        param->ledModeCallback(param->userData, payload[0], payload[1]);
    return kHandled;
}

uint8_t ConverToDirection(int16_t x, int16_t y, int16_t z)
{
    // Magnitudes in int so that |-32768| is 32768.
    const int ax = std::abs(static_cast<int>(x));
    const int ay = std::abs(static_cast<int>(y));
    const int az = std::abs(static_cast<int>(z));
    // (0, 600, 400) gives 4; (0, 600, 300) gives 0 because |z| < 350; (400, 600, 400) gives 0
    // because |x| is not below 350.
    if (az < 350)
        return 0;
    // The four tests cannot overlap, since each needs one axis small and the other large or of a
    // set sign, so their order does not change the result.
    if (ax < 350 && y > 550)
        return 4;
    if (x < -550 && ay < 350)
        return 2;
    if (ax < 350 && y < -550)
        return 1;
    if (x > 550 && ay < 350)
        return 3;
    return 0;
}
