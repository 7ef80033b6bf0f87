// Identity of a registered sensor: the process-wide instance counter and the
// sensor's text identifier.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Next sensor instance number, starting at 1. Take numbers only through
// TakeDeviceInstanceNumber so that reading and increasing is one step.
extern std::atomic<uint64_t> gDeviceIntanceID;
uint64_t TakeDeviceInstanceNumber();

// The eight bytes of deviceId, least significant first, each as an unsigned
// decimal number, joined without separator: 258 gives "21000000".
std::string DeviceIdString(int64_t deviceId);

// The identity block of a device-information reply, deciphered and split
// into its fields; the header-dependent rules are applied separately.
struct DeviceInfoBlock {
    uint8_t firstByte;
    uint64_t deviceId;      // bytes 1..7, little-endian
    uint8_t rawModel;       // high nibble of byte 8
    uint16_t functionBits;  // low nibble of byte 8 above byte 9
    uint8_t deviceClass;    // byte 10
};

// Deciphers the 12 bytes at `enciphered` (wire order) with TEA_key.
DeviceInfoBlock DecodeDeviceInfoBlock(const uint8_t* enciphered);
// The inverse, for a simulated sensor: writes 12 enciphered bytes.
void EncodeDeviceInfoBlock(const DeviceInfoBlock& block, uint8_t* enciphered);

uint8_t DeviceModelCode(uint8_t protocolVersion, uint8_t protocolRevision, uint8_t rawModel);
uint16_t DeviceFunctionBits(uint8_t protocolVersion, uint8_t protocolRevision, uint16_t rawFunctionBits);
bool DeviceInfoAccepted(uint8_t protocolVersion, uint8_t protocolRevision, uint8_t deviceClass);
