/*
 * Turns the enciphered 12-byte identity block of a device-information reply into fields, and back
 * again, and applies the protocol-version rules for model, function bits and acceptance. The reply
 * handler copies the payload out of the parser's buffer and decodes it. It stores the results on
 * the parser state and calls the device-info callback only for accepted replies. Bytes are packed
 * into big-endian words around the cipher, so the wire byte order is kept. Instance numbers are
 * handed out from one atomic counter for the whole process.
 */
#include "protocol/device_info.h"

#include "protocol/cipher.h"
#include "protocol/packet.h"
#include "protocol/parser.h"

#include <algorithm>
#include <cstring>

std::atomic<uint64_t> gDeviceIntanceID{1};

uint64_t TakeDeviceInstanceNumber()
{
    // fetch_add returns the old value, so the first caller gets 1 and no two callers share a
    // number.
    return gDeviceIntanceID.fetch_add(1);
}

std::string DeviceIdString(int64_t deviceId)
{
    const uint64_t bits = static_cast<uint64_t>(deviceId);
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += std::to_string((bits >> (8 * i)) & 0xFF);
    return text;
}

namespace {

constexpr int kBlockSize = 12;

void LoadWords(const uint8_t* bytes, uint32_t words[3])
{
    for (int i = 0; i < 3; ++i)
        words[i] = static_cast<uint32_t>(bytes[4 * i]) << 24 | static_cast<uint32_t>(bytes[4 * i + 1]) << 16 |
                   static_cast<uint32_t>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
}

void StoreWords(const uint32_t words[3], uint8_t* bytes)
{
    for (int i = 0; i < 3; ++i) {
        bytes[4 * i] = static_cast<uint8_t>(words[i] >> 24);
        bytes[4 * i + 1] = static_cast<uint8_t>(words[i] >> 16);
        bytes[4 * i + 2] = static_cast<uint8_t>(words[i] >> 8);
        bytes[4 * i + 3] = static_cast<uint8_t>(words[i]);
    }
}

}  // namespace

DeviceInfoBlock DecodeDeviceInfoBlock(const uint8_t* enciphered)
{
    uint32_t words[3];
    LoadWords(enciphered, words);
    btea_decrpyt(words, TEA_key);
    uint8_t plain[kBlockSize];
    StoreWords(words, plain);

    DeviceInfoBlock block{};
    block.firstByte = plain[0];
    // Bytes 7 down to 1 are shifted in, so byte 1 ends up lowest: plain[1]=0x02 and plain[2]=0x01,
    // with the rest zero, give deviceId 258. Byte 11 is never read.
    for (int i = 7; i >= 1; --i)
        block.deviceId = block.deviceId << 8 | plain[i];
    block.rawModel = static_cast<uint8_t>(plain[8] >> 4);
    // For example, plain[8]=0x3A and plain[9]=0x05 give rawModel 3 and functionBits 0xA05.
    block.functionBits = static_cast<uint16_t>((plain[8] & 0x0F) << 8 | plain[9]);
    block.deviceClass = plain[10];
    return block;
}

void EncodeDeviceInfoBlock(const DeviceInfoBlock& block, uint8_t* enciphered)
{
    // Zero-initialised, so byte 11 is 0 when enciphered; deviceId bits above 56 are dropped.
    uint8_t plain[kBlockSize] = {};
    plain[0] = block.firstByte;
    for (int i = 1; i <= 7; ++i)
        plain[i] = static_cast<uint8_t>(block.deviceId >> (8 * (i - 1)));
    plain[8] = static_cast<uint8_t>((block.rawModel & 0x0F) << 4 | ((block.functionBits >> 8) & 0x0F));
    plain[9] = static_cast<uint8_t>(block.functionBits);
    plain[10] = block.deviceClass;

    uint32_t words[3];
    LoadWords(plain, words);
    btea_encrypt(words, TEA_key);
    StoreWords(words, enciphered);
}

uint8_t DeviceModelCode(uint8_t protocolVersion, uint8_t protocolRevision, uint8_t rawModel)
{
    static const uint8_t kFirstEditionModels[4] = {0, 6, 7, 8};
    // Only protocol 1.0 remaps raw models 0 to 3 through the table, so raw 2 becomes 7; every
    // other case passes through unchanged.
    if (protocolVersion == 1 && protocolRevision == 0 && rawModel <= 3)
        return kFirstEditionModels[rawModel];
    return rawModel;
}

uint16_t DeviceFunctionBits(uint8_t protocolVersion, uint8_t protocolRevision, uint16_t rawFunctionBits)
{
    // Protocols 1.0 and 1.1 always get bit 0 set; 0x0A04 becomes 0x0A05.
    if (protocolVersion == 1 && protocolRevision <= 1)
        return static_cast<uint16_t>(rawFunctionBits | 1);
    return rawFunctionBits;
}

bool DeviceInfoAccepted(uint8_t protocolVersion, uint8_t protocolRevision, uint8_t deviceClass)
{
    // Versions up to 1 with revisions up to 3 are accepted whatever the class. Otherwise the
    // class's low nibble must be 0, 1 or 6: 0x21 passes, 0x23 does not.
    if (protocolVersion <= 1 && protocolRevision <= 3)
        return true;
    const uint8_t family = deviceClass & 0x0F;
    return family == 0 || family == 1 || family == 6;
}

int32_t CMD_Get_Device_Info_Response_Handler(DataComingProcess_Param* param)
{
    // Work on a copy so that the received packet stays as it arrived. Only
    // bytes inside the packet buffer are copied; a short reply leaves the
    // rest of the copy zero instead of reading past the buffer.
    uint8_t work[kPacketBufferSize] = {};
    // With bufferSize 256, 250 bytes are copied, of which the decoder reads only the first 12.
    const int32_t available = std::min<int32_t>(param->bufferSize, kPacketBufferSize) - kPacketHeaderSize;
    if (available > 0)
        std::memcpy(work, param->packetBuffer + kPacketHeaderSize, static_cast<size_t>(available));

    const DeviceInfoBlock block = DecodeDeviceInfoBlock(work);
    // The fields are stored even when the reply is not accepted; only the callback is held back.
    param->deviceId = block.deviceId;
    param->modelCode = DeviceModelCode(param->protocolVersion, param->protocolRevision, block.rawModel);
    param->functionBits = DeviceFunctionBits(param->protocolVersion, param->protocolRevision, block.functionBits);
    param->deviceClass = block.deviceClass;

    if (DeviceInfoAccepted(param->protocolVersion, param->protocolRevision, block.deviceClass) &&
        param->deviceInfoCallback != nullptr)
        param->deviceInfoCallback(param->userData, block.firstByte);
    // kHandled is returned whether or not the callback ran.
    return kHandled;
}
