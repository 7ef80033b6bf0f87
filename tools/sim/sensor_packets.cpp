/*
 * Builds the byte sequences a simulated sensor writes to the host, each starting with the sync
 * byte. MakePacket is the shared framer; the other builders only assemble payloads and choose
 * header bytes.
 */
#include "tools/sim/sensor_packets.h"

#include "protocol/device_info.h"
#include "protocol/packet.h"

#include <algorithm>
#include <stdexcept>

std::vector<uint8_t> MakePacket(uint8_t version, uint8_t revision, uint8_t command,
                                const std::vector<uint8_t>& payload, bool zeroChecksum)
{
    // The length travels in a single header byte, so 256 or more bytes cannot be framed.
    if (payload.size() > 255)
        throw std::invalid_argument("payload longer than 255 bytes");
    // Byte 0 is the sync byte, so the packet itself starts at 1.
    std::vector<uint8_t> packet(1 + kPacketHeaderSize + payload.size(), 0);
    packet[0] = kSyncByte;
    packet[1] = version;
    packet[2] = revision;
    packet[3] = command;
    packet[4] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), packet.begin() + 1 + kPacketHeaderSize);
    if (!zeroChecksum) {
        // The sum covers header and payload but not the sync byte, and the checksum field is still
        // zero from the vector's initialisation.
        const uint16_t sum = GetCheckSum(packet.data() + 1, static_cast<int32_t>(packet.size() - 1));
        packet[5] = static_cast<uint8_t>(sum >> 8);  // sensors send it high byte first
        packet[6] = static_cast<uint8_t>(sum & 0xFF);
    }
    return packet;
}

std::vector<uint8_t> MakeDeviceInfoReply(const SensorIdentity& identity)
{
    DeviceInfoBlock block{};
    block.firstByte = identity.firstByte;
    // Keeps only the low 56 bits, the part the identity block carries.
    block.deviceId = identity.deviceId & 0x00FFFFFFFFFFFFFFull;
    block.rawModel = identity.rawModel;
    block.functionBits = identity.functionBits;
    block.deviceClass = identity.deviceClass;
    std::vector<uint8_t> payload(12);
    EncodeDeviceInfoBlock(block, payload.data());
    return MakePacket(identity.protocolVersion, identity.protocolRevision, REPLY_DEVICE_INFO, payload,
                      identity.zeroChecksum);
}

std::vector<uint8_t> MakeOrientationPacket(uint8_t version, int16_t x, int16_t y, int16_t z)
{
    std::vector<uint8_t> payload;
    for (int16_t value : {x, y, z}) {
        // Two's complement, high byte first: for example, -768 becomes 0xFD00 and is sent as FD
        // 00.
        const uint16_t bits = static_cast<uint16_t>(value);
        payload.push_back(static_cast<uint8_t>(bits >> 8));
        payload.push_back(static_cast<uint8_t>(bits & 0xFF));
    }
    return MakePacket(version, 0, REPLY_ORIENTATION_INFO, payload);
}

std::vector<uint8_t> MakeDirectionPacket(uint8_t direction)
{
    // Four payload bytes keep the length even, so the packet carries a real checksum.
    return MakePacket(1, 0, REPLY_ORIENTATION_INFO, {direction, 0, 0, 0});
}

std::vector<uint8_t> MakeDeviceInfoRequest()
{
    uint8_t buffer[16];
    // The buffer size is passed in through capacity; the builder returns the request's length,
    // which is copied behind a sync byte.
    int32_t capacity = sizeof buffer;
    const int32_t length = BuildPacketStream_Get_Device_Info_Request(nullptr, buffer, &capacity, 0x58);
    std::vector<uint8_t> request(1 + static_cast<size_t>(length));
    request[0] = kSyncByte;
    std::copy(buffer, buffer + length, request.begin() + 1);
    return request;
}

bool DirectionToTriple(uint8_t direction, int16_t* x, int16_t* y, int16_t* z)
{
    // Well past the 550 threshold on the axis that counts, and z well above
    // 350 so that the reading is not taken for a sensor lying flat.
    static const int16_t kTriples[5][3] = {
        {0, 0, 0}, {0, -768, 768}, {-768, 0, 768}, {768, 0, 768}, {0, 768, 768}};
    // Codes above 4 would index past the five table rows.
    if (direction > 4)
        return false;
    *x = kTriples[direction][0];
    *y = kTriples[direction][1];
    *z = kTriples[direction][2];
    return true;
}
