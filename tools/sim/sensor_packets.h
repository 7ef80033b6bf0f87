// Sensor-to-host packets as a Zelmo sensor sends them, each returned with
// the leading sync byte, plus the one request the host sends.
#pragma once

#include <cstdint>
#include <vector>

struct SensorIdentity {
    uint8_t firstByte = 0;
    uint64_t deviceId = 0x07060504030201;  // 56 bits used
    uint8_t rawModel = 2;                  // nibble, mapped to the model code by the host
    uint16_t functionBits = 0x580;         // 12 bits
    uint8_t deviceClass = 0x06;
    uint8_t protocolVersion = 2;           // header byte 0 of every packet the sensor sends
    uint8_t protocolRevision = 0;          // header byte 1
    bool zeroChecksum = false;             // send checksum field 0 (receiver skips the test)
};

// Any reply: header, payload (at most 255 bytes), checksum high byte first
// (or 0 when asked; odd-length packets get 0 anyway).
std::vector<uint8_t> MakePacket(uint8_t version, uint8_t revision, uint8_t command,
                                const std::vector<uint8_t>& payload, bool zeroChecksum = false);

// Reply command 1 with the enciphered identity block as its 12-byte payload.
std::vector<uint8_t> MakeDeviceInfoReply(const SensorIdentity& identity);

// Reply command 3 of a newer sensor: x, y, z big-endian.
std::vector<uint8_t> MakeOrientationPacket(uint8_t version, int16_t x, int16_t y, int16_t z);

// Reply command 3 of an older sensor (version 1): the direction code itself.
std::vector<uint8_t> MakeDirectionPacket(uint8_t direction);

// The host's device-information request with value 0x58, behind the sync byte.
std::vector<uint8_t> MakeDeviceInfoRequest();

// An accelerometer triple that a newer sensor reports when turned to
// `direction` (0..4); false for other codes.
bool DirectionToTriple(uint8_t direction, int16_t* x, int16_t* y, int16_t* z);
