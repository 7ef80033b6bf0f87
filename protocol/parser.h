// Receive side: reassembly of packets from the byte stream, checksum test,
// dispatch to the reply handlers, direction classification and debouncing.
#pragma once

#include <cstdint>

typedef void (*OrientationCallbackFn)(void* userData, uint8_t direction);
typedef void (*DeviceInfoCallbackFn)(void* userData, uint8_t firstByte);
typedef void (*LedInfoCallbackFn)(void* userData, uint8_t a, uint8_t b, uint8_t c, const uint8_t* rest);
typedef void (*LedModeCallbackFn)(void* userData, uint8_t a, uint8_t b);

// Per-session parser state. Create it with NewDataComingProcessParam.
struct DataComingProcess_Param {
    uint8_t previousReading;   // direction before the last non-zero one
    uint8_t latestReading;     // last non-zero direction
    uint64_t instanceNumber;   // given out once by the port session; 0 until then
    int32_t reserved;          // always 0
    const uint8_t* data;       // chunk being parsed
    int32_t dataLength;
    int8_t fillOffset;         // packet bytes held; negative while hunting for the sync byte
    uint8_t protocolVersion;   // header byte 0 of the packet being assembled
    uint8_t protocolRevision;  // header byte 1
    uint8_t modelCode;
    uint8_t deviceClass;
    uint16_t functionBits;
    uint8_t oldDirection;      // last direction byte of an older sensor
    int16_t x, y, z;           // last accelerometer triple of a newer sensor
    uint8_t* packetBuffer;     // kPacketBufferSize bytes: header at 0..5, payload from 6
    int32_t bufferSize;
    uint64_t deviceId;         // 56-bit identity; 0 until a device-information reply
    void* userData;
    OrientationCallbackFn orientationCallback;
    DeviceInfoCallbackFn deviceInfoCallback;
    LedInfoCallbackFn ledInfoCallback;
    LedModeCallbackFn ledModeCallback;
};

// Zero-filled state with its own 256-byte buffer and fillOffset -1.
DataComingProcess_Param* NewDataComingProcessParam();
void DeleteDataComingProcessParam(DataComingProcess_Param* param);

// Result codes.
constexpr int32_t kHandled = 1;         // a handler ran
constexpr int32_t kUnknownCommand = 2;  // CommandProcess: unknown code
constexpr int32_t kChunkConsumed = 2;   // DataComingProcess: no packet completed
constexpr int32_t kBadChecksum = 3;     // CommandProcess: checksum mismatch
constexpr int32_t kEmptyChunk = 3;      // DataComingProcess: dataLength 0

int32_t DataComingProcess(DataComingProcess_Param* param);
int32_t CommandProcess(DataComingProcess_Param* param);

int32_t CMD_Get_Device_Info_Response_Handler(DataComingProcess_Param* param);
int32_t CMD_Get_LED_Info_Response_Handler(DataComingProcess_Param* param);
int32_t CMD_Orientation_Info_Handler(DataComingProcess_Param* param);
int32_t CMD_Set_LED_Mode_Response_Handler(DataComingProcess_Param* param);

// Direction codes: 0 none, 1 down (y < -550), 2 x < -550, 3 x > 550, 4 up (y > 550).
uint8_t ConverToDirection(int16_t x, int16_t y, int16_t z);
// 1 to 4. An older sensor sends its direction byte as it is; what a byte
// above 4 means is not known (perhaps "lying flat"), so it is no direction.
inline bool IsDirectionCode(uint8_t code) { return code >= 1 && code <= 4; }
