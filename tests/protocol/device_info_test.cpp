#include "protocol/cipher.h"
#include "protocol/device_info.h"
#include "protocol/packet.h"
#include "tests/protocol/parser_fixture.h"
#include "tools/sim/sensor_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

TEST(DeviceIdString, DecimalBytesLeastSignificantFirst)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0x07060504030201, "12345670"},
        {258, "21000000"},
        {0, "00000000"},
        {0xFFC8, "200255000000"},
        {static_cast<int64_t>(0xFFFFFFFFFFFFFFFFull), "255255255255255255255255"},  // bytes are unsigned
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceIdString(c.first), c.second) << std::hex << c.first;
    // Byte texts that join to the same text: one settings key for both sensors.
    EXPECT_EQ(DeviceIdString(1 | 23 << 8), DeviceIdString(12 | 3 << 8));
}

// A reply packet built by hand from a plain 12-byte block, independently of
// the simulator's encoder.
std::vector<uint8_t> ReplyFromPlainBlock(const uint8_t plain[12], uint8_t version, uint8_t revision)
{
    uint32_t words[3];
    for (int i = 0; i < 3; ++i)
        words[i] = static_cast<uint32_t>(plain[4 * i]) << 24 | plain[4 * i + 1] << 16 | plain[4 * i + 2] << 8 |
                   plain[4 * i + 3];
    btea_encrypt(words, TEA_key);
    std::vector<uint8_t> payload;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            payload.push_back(static_cast<uint8_t>(w >> shift));
    return MakePacket(version, revision, REPLY_DEVICE_INFO, payload);
}

using DeviceInfoHandler = ParserFixture;

TEST_F(DeviceInfoHandler, DecodesTheDecipheredBlockInWireOrder)
{
    const uint8_t plain[12] = {0x5A, 1, 2, 3, 4, 5, 6, 7, 0x25, 0x80, 0x16, 0x99};
    ASSERT_EQ(Feed(ReplyFromPlainBlock(plain, 2, 0)), kHandled);
    EXPECT_EQ(param_->deviceId, 0x07060504030201u);
    EXPECT_EQ(param_->modelCode, 2);
    EXPECT_EQ(param_->functionBits, 0x580);
    EXPECT_EQ(param_->deviceClass, 0x16);
    EXPECT_EQ(firstBytes_, std::vector<uint8_t>{0x5A});
}

TEST_F(DeviceInfoHandler, HeaderDependentRulesAndAcceptance)
{
    struct Case {
        uint8_t version, revision, rawModel, deviceClass;
        uint8_t modelCode;
        uint16_t functionBits;  // the raw bits are 0x580 throughout
        bool accepted;
    };
    const Case cases[] = {
        // The first edition maps raw models 0..3 and always sets bit 0.
        {1, 0, 0, 0x0F, 0, 0x581, true},
        {1, 0, 1, 0x0F, 6, 0x581, true},
        {1, 0, 2, 0x0F, 7, 0x581, true},
        {1, 0, 3, 0x0F, 8, 0x581, true},
        {1, 0, 4, 0x0F, 4, 0x581, true},  // beyond the table: raw
        {1, 1, 2, 0x0F, 2, 0x581, true},  // revision 1: bit 0, no mapping
        {1, 2, 2, 0x0F, 2, 0x580, true},
        {0, 0, 2, 0x0F, 2, 0x580, true},  // version 0 is older too, but unmapped
        {2, 0, 2, 0x06, 2, 0x580, true},
        // Newer sensors are accepted by the device class's low nibble only.
        {2, 0, 2, 0x16, 2, 0x580, true},
        {2, 0, 2, 0x01, 2, 0x580, true},
        {2, 0, 2, 0x10, 2, 0x580, true},
        {2, 0, 2, 0x02, 2, 0x580, false},
        {2, 0, 2, 0x07, 2, 0x580, false},
        {2, 0, 2, 0x0F, 2, 0x580, false},
        {1, 3, 2, 0xFF, 2, 0x580, true},
        {1, 4, 2, 0x0F, 2, 0x580, false},
        {1, 4, 2, 0x26, 2, 0x580, true},
        {7, 9, 15, 0x31, 15, 0x580, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << int(c.version) << "," << int(c.revision) << " raw model "
                                        << int(c.rawModel) << " class " << int(c.deviceClass));
        SensorIdentity identity;
        identity.firstByte = 0x42;
        identity.deviceId = 0x00ABCDEF01234567;
        identity.rawModel = c.rawModel;
        identity.functionBits = 0x580;
        identity.deviceClass = c.deviceClass;
        identity.protocolVersion = c.version;
        identity.protocolRevision = c.revision;
        firstBytes_.clear();
        param_->deviceId = 0;

        ASSERT_EQ(Feed(MakeDeviceInfoReply(identity)), kHandled);
        // Stored whatever the outcome.
        EXPECT_EQ(param_->deviceId, identity.deviceId);
        EXPECT_EQ(param_->modelCode, c.modelCode);
        EXPECT_EQ(param_->functionBits, c.functionBits);
        EXPECT_EQ(param_->deviceClass, c.deviceClass);
        EXPECT_EQ(firstBytes_, c.accepted ? std::vector<uint8_t>{0x42} : std::vector<uint8_t>{});
    }
}

TEST_F(DeviceInfoHandler, WorkCopyReadsOnlyThePacketBuffer)
{
    // A short reply decodes whatever the buffer holds, but the copy never
    // reaches past the 256 bytes (the sanitizer build would stop here).
    EXPECT_EQ(Feed(MakePacket(2, 0, REPLY_DEVICE_INFO, {1, 2, 3, 4})), kHandled);
}

TEST(InstanceNumbers, StartAtOneAndAreNeverHandedOutTwice)
{
    EXPECT_EQ(TakeDeviceInstanceNumber(), 1u);
    EXPECT_EQ(TakeDeviceInstanceNumber(), 2u);

    constexpr int kThreads = 8, kTakes = 2000;
    std::vector<std::vector<uint64_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kTakes; ++i)
                taken[t].push_back(TakeDeviceInstanceNumber());
        });
    for (auto& thread : threads)
        thread.join();

    std::set<uint64_t> all;
    for (const auto& numbers : taken)
        all.insert(numbers.begin(), numbers.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kTakes));
    EXPECT_EQ(*all.begin(), 3u);
    EXPECT_EQ(*all.rbegin(), 2u + kThreads * kTakes);
}

}  // namespace
