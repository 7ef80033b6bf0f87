/*
 * Checks the packet layer in four ways. GetCheckSum is tested against hand-picked edge cases and
 * against a reference Internet checksum at every even length. The byte-swap helpers are tested
 * directly. Each request builder is checked for its byte layout, its zero fill, where it puts the
 * checksum and how it reports the capacity it needs. The builders share one table of lambdas that
 * bind fixed arguments, so each property test runs over every builder.
 */
#include "protocol/packet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// RFC 1071 as usually written: fold until no carry is left.
uint16_t InternetChecksum(const std::vector<uint8_t>& bytes)
{
    // A 64-bit sum loses no carry before folding; each pair of bytes counts as one big-endian
    // 16-bit word.
    uint64_t sum = 0;
    // Writing the bound as i + 1 < size makes an empty vector run no iterations, and a trailing
    // odd byte is left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += static_cast<uint32_t>(bytes[i]) << 8 | bytes[i + 1];
    // The fold repeats until no carry is left: for example 0x1FFFF becomes 0xFFFF + 1 = 0x10000,
    // then 0x0000 + 1 = 0x0001, whose complement is 0xFFFE.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    // The complement is cut to 16 bits, so an empty input gives 0xFFFF.
    return static_cast<uint16_t>(~sum);
}

TEST(CheckSum, EdgeCases)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t length;
        uint16_t expected;
    };
    // These cases pin down what GetCheckSum does where the reference is not used: a negative
    // length is treated as no data, and an odd length returns 0. Trace for {0xFF, 0xFF, 0x00,
    // 0x01}: 0xFFFF + 0x0001 = 0x10000, which folds to 0x0001, and ~0x0001 is 0xFFFE.
    const Case cases[] = {
        {{}, 0, 0xFFFF},
        {{1, 2}, -2, 0xFFFF},
        {{1, 2, 3}, 3, 0x0000},  // odd: no sum at all
        {{0x00, 0x01}, 2, 0xFFFE},
        {{0xFF, 0xFF}, 2, 0x0000},
        {{0x12, 0x34, 0x56, 0x78}, 4, static_cast<uint16_t>(~(0x1234 + 0x5678))},  // big-endian words
        {{0xFF, 0xFF, 0x00, 0x01}, 4, 0xFFFE},              // one carry folded
        {{0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF}, 6, 0xFFFE},  // 0x1FFFF: the fold carries again
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCheckSum(c.bytes.data(), c.length), c.expected) << "length " << c.length;
}

TEST(CheckSum, EqualsInternetChecksumForEveryPacketLength)
{
    // The fixed seed makes every run test the same bytes.
    std::mt19937 random(7);
    for (int length = 2; length <= kPacketBufferSize; length += 2) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        EXPECT_EQ(GetCheckSum(bytes.data(), length), InternetChecksum(bytes)) << "length " << length;
    }
}

TEST(ByteOrder, Swaps)
{
    EXPECT_EQ(swapShort(0x0102), 0x0201);
    // -2 is 0xFFFE; swapping gives 0xFEFF, which is negative as an int16_t.
    EXPECT_EQ(swapShort(-2), static_cast<int16_t>(0xFEFF));  // sign bit moves with its byte
    EXPECT_EQ(swapShort(0x0080), static_cast<int16_t>(0x8000));
    EXPECT_EQ(swapUShort(0xABCD), 0xCDAB);
    EXPECT_EQ(swapInt(0x01020304u), 0x04030201u);
    EXPECT_EQ(swapInt(0xFF000080u), 0x800000FFu);
}

using Builder = std::function<int32_t(uint8_t* buf, int32_t* capacity)>;

// headerAndPayload is the expected packet. Byte 2 is the command and byte 3 is the length minus
// the 6-byte header (for example 10 - 6 = 4); bytes 4 and 5 hold the checksum.
struct BuilderCase {
    std::string name;
    Builder build;
    std::vector<uint8_t> headerAndPayload;  // checksum bytes given as 0
};

// The LED mode builder gets these bytes by pointer and must copy them to offsets 10 to 12.
const uint8_t kModeBytes[3] = {0xA1, 0xA2, 0xA3};

std::vector<BuilderCase> BuilderCases()
{
    // Values above 255 show that only the low 8 bits are used.
    return {
        {"device info", [](uint8_t* b, int32_t* c) { return BuildPacketStream_Get_Device_Info_Request(nullptr, b, c, 0x58); },
         {2, 0, 1, 4, 0, 0, 0x58, 0, 0, 0}},
        {"LED info", [](uint8_t* b, int32_t* c) { return BuildPacketStream_Get_LED_Info_Request(nullptr, b, c, 0x1FF); },
         {2, 0, 2, 4, 0, 0, 0xFF, 0, 0, 0}},
        {"LED mode",
         [](uint8_t* b, int32_t* c) {
             // 0x144 keeps only its low byte, 0x44, which lands at offset 6.
             return BuildPacketStream_Set_LED_Mode_Request(nullptr, b, c, 0x11, 0x22, 0x33, kModeBytes, 0x144);
         },
         {2, 0, 3, 12, 0, 0, 0x44, 0x11, 0x22, 0x33, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0, 0}},
        {"LED brightness",
         [](uint8_t* b, int32_t* c) { return BuildPacketStream_Set_LED_Brightness(nullptr, b, c, 0x05, 0x80); },
         {2, 0, 5, 4, 0, 0, 0x80, 0x05, 0, 0}},
        {"audio level", [](uint8_t* b, int32_t* c) { return BuildPacketStream_Refresh_LED_Audio_Level(nullptr, b, c, 9); },
         {2, 0, 6, 4, 0, 0, 9, 0, 0, 0}},
        {"AI winking", [](uint8_t* b, int32_t* c) { return BuildPacketStream_AIWinking(nullptr, b, c, 7, 8, 9); },
         {2, 0, 8, 4, 0, 0, 0, 7, 8, 9}},
    };
}

// Any byte still holding this value after a call was not written by the builder.
constexpr uint8_t kStale = 0xEE;  // what the caller's buffer held before

TEST(Builders, LayoutZeroFillAndLittleEndianChecksum)
{
    for (const BuilderCase& c : BuilderCases()) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 128> buf;
        buf.fill(kStale);
        int32_t capacity = static_cast<int32_t>(buf.size());
        const int32_t length = c.build(buf.data(), &capacity);
        ASSERT_EQ(length, static_cast<int32_t>(c.headerAndPayload.size()));

        std::vector<uint8_t> packet(buf.begin(), buf.begin() + length);
        // The checksum is computed over the expected bytes with the checksum field at 0, and is
        // stored low byte first.
        const uint16_t sum = GetCheckSum(c.headerAndPayload.data(), length);
        EXPECT_EQ(packet[4], sum & 0xFF);
        EXPECT_EQ(packet[5], sum >> 8);
        // The checksum field is cleared so the whole packet can be compared with the expected
        // vector.
        packet[4] = packet[5] = 0;
        EXPECT_EQ(packet, c.headerAndPayload);
        // The byte just after the packet must be untouched, which shows the builder stays within
        // the length it returned.
        EXPECT_EQ(buf[static_cast<size_t>(length)], kStale) << "wrote past the packet";
    }
}

TEST(Builders, TooSmallBufferIsLeftAloneAndTheNeededSizeReported)
{
    for (const BuilderCase& c : BuilderCases()) {
        SCOPED_TRACE(c.name);
        const int32_t needed = static_cast<int32_t>(c.headerAndPayload.size());
        std::array<uint8_t, 32> buf;
        buf.fill(kStale);
        // One byte too few makes the builder return 0, write the needed size back through
        // capacity, and leave the buffer untouched.
        int32_t capacity = needed - 1;
        EXPECT_EQ(c.build(buf.data(), &capacity), 0);
        EXPECT_EQ(capacity, needed);
        for (uint8_t b : buf)
            ASSERT_EQ(b, kStale);

        // A capacity exactly equal to the needed size is enough.
        capacity = needed;
        EXPECT_EQ(c.build(buf.data(), &capacity), needed);
    }
}

TEST(Builders, ColourListUpToSixtyTwoInHostOrder)
{
    std::vector<uint32_t> values(kMaxRgbColours + 1);
    std::vector<const uint32_t*> refs;
    for (size_t i = 0; i < values.size(); ++i) {
        // Each colour value is distinct, so a swapped or misplaced colour shows up.
        values[i] = 0x01020300u + static_cast<uint32_t>(i);
        refs.push_back(&values[i]);
    }

    std::array<uint8_t, 300> buf;
    buf.fill(kStale);
    int32_t capacity = static_cast<int32_t>(buf.size());
    // 62 colours take 4 bytes each, 248 bytes of payload; adding the 6-byte header gives 254, and
    // byte 3 holds 248.
    ASSERT_EQ(BuildPacketStream_Refresh_LED_Index_RGB(nullptr, buf.data(), &capacity, refs.data(), 62), 254);
    EXPECT_EQ(buf[2], 7);
    EXPECT_EQ(buf[3], 248);
    for (size_t i = 0; i < 62; ++i) {
        uint32_t written;
        // memcpy reads the bytes in host order, so a match shows the builder copies each colour
        // without swapping it.
        std::memcpy(&written, &buf[6 + 4 * i], 4);
        ASSERT_EQ(written, values[i]) << "colour " << i;
    }
    // The stored checksum is read back low byte first and then checked against a fresh sum taken
    // with the field at 0.
    const uint16_t sum = static_cast<uint16_t>(buf[4] | buf[5] << 8);
    buf[4] = buf[5] = 0;
    EXPECT_EQ(GetCheckSum(buf.data(), 254), sum);
    EXPECT_EQ(buf[254], kStale);

    // The length byte cannot describe more; negative counts make no sense.
    for (int32_t count : {63, 200, -1}) {
        buf.fill(kStale);
        capacity = static_cast<int32_t>(buf.size());
        EXPECT_EQ(BuildPacketStream_Refresh_LED_Index_RGB(nullptr, buf.data(), &capacity, refs.data(), count), 0)
            << count;
        // An untouched first byte shows that a rejected count writes nothing.
        EXPECT_EQ(buf[0], kStale);
    }
}

}  // namespace
