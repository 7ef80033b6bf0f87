#include "protocol/packet.h"

#include <cstring>

uint16_t GetCheckSum(const uint8_t* data, int32_t length)
{
    // Odd lengths are tested first: a sensor's odd-length packet can only
    // pass with a checksum field of 0.
    if (length & 1)
        return 0;
    if (length <= 0 || data == nullptr)
        return 0xFFFF;

    uint32_t sum = 0;
    for (int32_t i = 0; i < length; i += 2)
        sum += static_cast<uint32_t>(data[i]) << 8 | data[i + 1];

    uint32_t folded = (sum & 0xFFFF) + (sum >> 16);
    if (folded > 0xFFFF)
        folded = (folded & 0xFFFF) + 1;
    return static_cast<uint16_t>(~folded);
}

int16_t swapShort(int16_t value)
{
    return static_cast<int16_t>(swapUShort(static_cast<uint16_t>(value)));
}

uint16_t swapUShort(uint16_t value)
{
    return static_cast<uint16_t>(value << 8 | value >> 8);
}

uint32_t swapInt(uint32_t value)
{
    return (value << 24) | ((value << 8) & 0x00FF0000u) | ((value >> 8) & 0x0000FF00u) | (value >> 24);
}

namespace {

// Common frame of every request: checks the room, zeroes the whole packet
// (the sensor never sees stale buffer bytes), writes the header. Returns
// false when the caller's buffer is too small.
bool BeginRequest(uint8_t* buf, int32_t* capacity, uint8_t command, int32_t payloadLength)
{
    const int32_t total = kPacketHeaderSize + payloadLength;
    if (capacity == nullptr)
        return false;
    if (buf == nullptr || *capacity < total) {
        *capacity = total;
        return false;
    }
    std::memset(buf, 0, static_cast<size_t>(total));
    buf[0] = 2;
    buf[1] = 0;
    buf[2] = command;
    buf[3] = static_cast<uint8_t>(payloadLength);
    return true;
}

// Sent packets carry their checksum low byte first.
int32_t FinishRequest(uint8_t* buf, int32_t payloadLength)
{
    const int32_t total = kPacketHeaderSize + payloadLength;
    const uint16_t sum = GetCheckSum(buf, total);
    buf[4] = static_cast<uint8_t>(sum & 0xFF);
    buf[5] = static_cast<uint8_t>(sum >> 8);
    return total;
}

uint8_t Byte(int value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

// The four-byte requests that carry one value at payload byte 0.
int32_t BuildSingleValueRequest(uint8_t* buf, int32_t* capacity, uint8_t command, int k)
{
    if (!BeginRequest(buf, capacity, command, 4))
        return 0;
    buf[6] = Byte(k);
    return FinishRequest(buf, 4);
}

}  // namespace

int32_t BuildPacketStream_Get_Device_Info_Request(void*, uint8_t* buf, int32_t* capacity, int k)
{
    return BuildSingleValueRequest(buf, capacity, REQ_GET_DEVICE_INFO, k);
}

int32_t BuildPacketStream_Get_LED_Info_Request(void*, uint8_t* buf, int32_t* capacity, int k)
{
    return BuildSingleValueRequest(buf, capacity, REQ_GET_LED_INFO, k);
}

int32_t BuildPacketStream_Set_LED_Mode_Request(void*, uint8_t* buf, int32_t* capacity, int k, int l, int m,
                                               const uint8_t* p, int n)
{
    if (!BeginRequest(buf, capacity, REQ_SET_LED_MODE, 12))
        return 0;
    buf[6] = Byte(n);
    buf[7] = Byte(k);
    buf[8] = Byte(l);
    buf[9] = Byte(m);
    if (p != nullptr)
        std::memcpy(buf + 10, p, 3);
    return FinishRequest(buf, 12);
}

int32_t BuildPacketStream_Set_LED_Brightness(void*, uint8_t* buf, int32_t* capacity, int k, int l)
{
    if (!BeginRequest(buf, capacity, REQ_SET_LED_BRIGHTNESS, 4))
        return 0;
    buf[6] = Byte(l);
    buf[7] = Byte(k);
    return FinishRequest(buf, 4);
}

int32_t BuildPacketStream_Refresh_LED_Audio_Level(void*, uint8_t* buf, int32_t* capacity, int k)
{
    return BuildSingleValueRequest(buf, capacity, REQ_REFRESH_LED_AUDIO_LEVEL, k);
}

int32_t BuildPacketStream_Refresh_LED_Index_RGB(void*, uint8_t* buf, int32_t* capacity,
                                                const uint32_t* const* colours, int32_t count)
{
    // The payload length is one byte: more than 62 colours cannot be described.
    if (count < 0 || count > kMaxRgbColours || (count > 0 && colours == nullptr))
        return 0;
    const int32_t payloadLength = 4 * count;
    if (!BeginRequest(buf, capacity, REQ_REFRESH_LED_INDEX_RGB, payloadLength))
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t colour = colours[i] != nullptr ? *colours[i] : 0;
        std::memcpy(buf + kPacketHeaderSize + 4 * i, &colour, 4);  // host order, as the sensor expects
    }
    return FinishRequest(buf, payloadLength);
}

int32_t BuildPacketStream_AIWinking(void*, uint8_t* buf, int32_t* capacity, int k, int l, int m)
{
    if (!BeginRequest(buf, capacity, REQ_AI_WINKING, 4))
        return 0;
    buf[7] = Byte(k);
    buf[8] = Byte(l);
    buf[9] = Byte(m);
    return FinishRequest(buf, 4);
}
