// Packet layout shared by both directions of the sensor line: the checksum,
// the byte-order helpers and the host-to-sensor request builders.
#pragma once

#include <cstdint>

constexpr uint8_t kSyncByte = 0x16;          // precedes every packet on the line
constexpr int32_t kPacketHeaderSize = 6;     // version, revision, command, length, checksum (2)
constexpr int32_t kPacketBufferSize = 256;   // receive-side packet buffer
constexpr int32_t kMaxReceivePayload = 121;  // larger packets can never complete (fillOffset is 8-bit)
constexpr int32_t kMaxRgbColours = 62;       // command 7: payload length byte at most 248

// Request command codes (host to sensor).
enum RequestCommand : uint8_t {
    REQ_GET_DEVICE_INFO = 1,
    REQ_GET_LED_INFO = 2,
    REQ_SET_LED_MODE = 3,
    REQ_SET_LED_BRIGHTNESS = 5,
    REQ_REFRESH_LED_AUDIO_LEVEL = 6,
    REQ_REFRESH_LED_INDEX_RGB = 7,
    REQ_AI_WINKING = 8,
};

// Reply command codes (sensor to host).
enum ReplyCommand : uint8_t {
    REPLY_DEVICE_INFO = 1,
    REPLY_LED_INFO = 2,
    REPLY_ORIENTATION_INFO = 3,
    REPLY_LED_MODE = 4,
};

// 16-bit ones' complement sum over big-endian words. Odd lengths give 0,
// non-positive lengths 0xFFFF.
uint16_t GetCheckSum(const uint8_t* data, int32_t length);

int16_t swapShort(int16_t value);
uint16_t swapUShort(uint16_t value);
uint32_t swapInt(uint32_t value);

// Builders: ctx is ignored; *capacity is the room in buf (in) and the needed
// size when too small (out). Values are bytes: only their low 8 bits are used.
// Result: total packet length, or 0 when buf is too small (buf untouched).
// Payload bytes without a named value are written as 0.
int32_t BuildPacketStream_Get_Device_Info_Request(void* ctx, uint8_t* buf, int32_t* capacity, int k);
int32_t BuildPacketStream_Get_LED_Info_Request(void* ctx, uint8_t* buf, int32_t* capacity, int k);
int32_t BuildPacketStream_Set_LED_Mode_Request(void* ctx, uint8_t* buf, int32_t* capacity, int k, int l, int m,
                                               const uint8_t* p, int n);
int32_t BuildPacketStream_Set_LED_Brightness(void* ctx, uint8_t* buf, int32_t* capacity, int k, int l);
int32_t BuildPacketStream_Refresh_LED_Audio_Level(void* ctx, uint8_t* buf, int32_t* capacity, int k);
// colours: count references to 32-bit colour values, written in host order.
// More than kMaxRgbColours (or a negative count) is refused with 0.
int32_t BuildPacketStream_Refresh_LED_Index_RGB(void* ctx, uint8_t* buf, int32_t* capacity,
                                                const uint32_t* const* colours, int32_t count);
int32_t BuildPacketStream_AIWinking(void* ctx, uint8_t* buf, int32_t* capacity, int k, int l, int m);
