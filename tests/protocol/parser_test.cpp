/*
 * Tests the receive parser through ParserFixture, where each Feed hands one chunk to
 * DataComingProcess. The tests check the return codes and the recorded callbacks. They cover how a
 * direction is picked from a raw x, y, z triple, the agreement rule for newer sensors and the
 * at-once reporting for older ones. They also cover packets split across chunks, checksum and
 * command dispatch, callbacks that are missing, and packets too large to keep. After every
 * complete or rejected packet, fillOffset must go back to -1, the hunting state.
 */
#include "protocol/packet.h"
#include "tests/protocol/parser_fixture.h"
#include "tools/sim/sensor_packets.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// fillOffset is compared with -1 and tested with < 0; an unsigned type would turn -1 into 255 and
// break both.
static_assert(std::is_same<decltype(DataComingProcess_Param::fillOffset), int8_t>::value,
              "fillOffset must stay signed where char is unsigned");

// a is taken by value, so the result is a new vector and the caller's vector is unchanged.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Turns a direction number into the triple that stands for it, then wraps that triple in the
// orientation packet the newer-sensor tests use.
std::vector<uint8_t> Facing(uint8_t direction)
{
    int16_t x, y, z;
    DirectionToTriple(direction, &x, &y, &z);
    return MakeOrientationPacket(2, x, y, z);
}

TEST(ConverToDirection, ThresholdsAndOrder)
{
    struct Case {
        int16_t x, y, z;
        uint8_t expected;
    };
    // Traced thresholds with z = 768: y = 550 gives 0 and y = 551 gives 4, so 551 is the first
    // value that counts. {350, 768, 768} gives 0 because the cross axis has reached 350, and {600,
    // 600, 768} gives 0 because both axes are large.
    const Case cases[] = {
        {0, 768, 349, 0}, {0, 768, 350, 4}, {0, 768, -350, 4}, {0, 768, -32768, 4},
        {0, 550, 768, 0}, {0, 551, 768, 4},
        {0, -550, 768, 0}, {0, -551, 768, 1},
        {-550, 0, 768, 0}, {-551, 0, 768, 2},
        {550, 0, 768, 0}, {551, 0, 768, 3},
        {349, 768, 768, 4}, {350, 768, 768, 0}, {-349, -768, 768, 1}, {-350, -768, 768, 0},
        {768, 349, 768, 3}, {768, 350, 768, 0}, {-768, -349, 768, 2}, {-768, -350, 768, 0},
        {-32768, 0, 768, 2}, {0, -32768, 768, 1}, {32767, 0, 768, 3},
        {-32768, -32768, -32768, 0},  // |-32768| is large, not negative
        {600, 600, 768, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConverToDirection(c.x, c.y, c.z), c.expected) << c.x << "," << c.y << "," << c.z;
}

using Parser = ParserFixture;

TEST_F(Parser, StartsHuntingWithMinusOne)
{
    EXPECT_EQ(param_->fillOffset, -1);
    // This second check holds only while fillOffset stays signed.
    EXPECT_LT(param_->fillOffset, 0);
    EXPECT_EQ(param_->bufferSize, kPacketBufferSize);
}

TEST_F(Parser, NewerSensorDirectionIsReportedOnTheSecondAgreeingReading)
{
    struct Case {
        std::vector<uint8_t> readings;
        std::vector<uint8_t> reported;
    };
    const Case cases[] = {
        {{4}, {}},
        {{4, 4}, {4}},
        {{4, 4, 4}, {4, 4}},
        {{4, 0, 4}, {0, 4}},  // a reading of 0 is passed on but keeps the agreement
        {{4, 2}, {}},
        {{4, 2, 2}, {2}},
        {{4, 2, 4}, {}},
        {{1, 1, 3, 3, 0, 3}, {1, 3, 0, 3}},
    };
    for (const Case& c : cases) {
        // Both stored readings are reset so that each case starts with no history.
        param_->previousReading = param_->latestReading = 0;
        directions_.clear();
        for (uint8_t reading : c.readings)
            ASSERT_EQ(Feed(Facing(reading)), kHandled);
        // Trace for {4, 2, 4}: the 2 disagrees with the 4 before it, and the last 4 disagrees with
        // that 2, so nothing is reported.
        EXPECT_EQ(directions_, c.reported) << testing::PrintToString(c.readings);
    }
}

TEST_F(Parser, NewerSensorStoresTheBigEndianTriple)
{
    // The values must come back exactly as sent, including -32768, which shows the bytes are read
    // big-endian and sign-extended.
    Feed(MakeOrientationPacket(2, -2, 0x1234, -32768));
    EXPECT_EQ(param_->x, -2);
    EXPECT_EQ(param_->y, 0x1234);
    EXPECT_EQ(param_->z, -32768);
}

TEST_F(Parser, OlderSensorDirectionBytesArePassedOnAtOnce)
{
    for (uint8_t version : {0, 1}) {
        directions_.clear();
        for (uint8_t d : {0, 3, 3, 7})
            Feed(MakePacket(version, 0, REPLY_ORIENTATION_INFO, {d, 0, 0, 0}));
        EXPECT_EQ(directions_, (std::vector<uint8_t>{0, 3, 3, 7})) << "version " << int(version);
        // oldDirection keeps the last byte seen, even when that byte is 7.
        EXPECT_EQ(param_->oldDirection, 7);
    }
}

TEST_F(Parser, PacketSplitAtAnyTwoBoundariesIsReassembled)
{
    // A checksummed device-information reply exercises header and body.
    SensorIdentity identity;
    identity.firstByte = 0x33;
    // Two leading junk bytes make the parser skip input before the sync byte at every split.
    const std::vector<uint8_t> packet = Concat({0x00, 0x99}, MakeDeviceInfoReply(identity));
    const size_t n = packet.size();
    for (size_t i = 1; i < n; ++i) {
        // With j equal to i the middle chunk is empty and is not fed, because an empty Feed would
        // return kEmptyChunk instead.
        for (size_t j = i; j < n; ++j) {
            firstBytes_.clear();
            const std::vector<uint8_t> a(packet.begin(), packet.begin() + i);
            const std::vector<uint8_t> b(packet.begin() + i, packet.begin() + j);
            const std::vector<uint8_t> c(packet.begin() + j, packet.end());
            // The final byte is always in c, so neither a nor b can complete the packet.
            EXPECT_EQ(Feed(a), kChunkConsumed);
            if (!b.empty()) {
                EXPECT_EQ(Feed(b), kChunkConsumed);
            }
            EXPECT_EQ(Feed(c), kHandled) << "split at " << i << "," << j;
            EXPECT_EQ(firstBytes_, std::vector<uint8_t>{0x33});
            ASSERT_EQ(param_->fillOffset, -1);
        }
    }
}

TEST_F(Parser, ChunkBoundaries)
{
    const auto up = Facing(4);
    // Seeding the latest reading makes one agreeing packet enough to be reported.
    param_->latestReading = 4;  // the next reading of 4 is reported

    // Bytes before the sync byte are skipped.
    EXPECT_EQ(Feed(Concat({0x01, 0x02, 0xFF}, up)), kHandled);
    EXPECT_EQ(directions_, std::vector<uint8_t>{4});

    // Two packets in one chunk: only the first counts, the second is lost.
    directions_.clear();
    // Only the first packet is parsed. Its 2 disagrees with the seeded 4, so nothing is reported,
    // and the second packet is dropped.
    EXPECT_EQ(Feed(Concat(Facing(2), Facing(2))), kHandled);
    EXPECT_EQ(directions_, std::vector<uint8_t>{});
    EXPECT_EQ(param_->fillOffset, -1);
    // This 2 agrees with the 2 kept from the previous chunk, so it is reported.
    EXPECT_EQ(Feed(Facing(2)), kHandled);
    EXPECT_EQ(directions_, std::vector<uint8_t>{2});

    EXPECT_EQ(Feed({}), kEmptyChunk);
    // A chunk that completes no packet returns kChunkConsumed.
    EXPECT_EQ(Feed({0x00, 0x15, 0x17}), kChunkConsumed);
}

TEST_F(Parser, EmptyPayloadEndingAChunkWaitsForTheNextChunk)
{
    int modeReplies = 0;
    param_->userData = &modeReplies;
    param_->ledModeCallback = [](void* count, uint8_t, uint8_t) { ++*static_cast<int*>(count); };
    const auto packet = MakePacket(2, 0, REPLY_LED_MODE, {});
    // With a zero-length payload at the end of a chunk, the parser waits; the 0x00 in the next
    // chunk completes the packet and it is dispatched once.
    EXPECT_EQ(Feed(packet), kChunkConsumed);
    EXPECT_EQ(modeReplies, 0);
    EXPECT_EQ(Feed({0x00}), kHandled);
    EXPECT_EQ(modeReplies, 1);
}

TEST_F(Parser, ChecksumAndCommandDispatch)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        int32_t result;
        std::vector<uint8_t> reported;
    };
    // corrupt flips the low bit of one byte on a copy of the packet.
    auto corrupt = [](std::vector<uint8_t> p, size_t at) {
        p[at] ^= 0x01;
        return p;
    };
    std::vector<uint8_t> lowByteFirst = MakePacket(1, 0, REPLY_ORIENTATION_INFO, {3, 0, 0, 0});
    // Swapping indices 5 and 6 puts the checksum high byte first, which must fail.
    std::swap(lowByteFirst[5], lowByteFirst[6]);
    const Case cases[] = {
        {"right checksum", MakePacket(1, 0, REPLY_ORIENTATION_INFO, {3, 0, 0, 0}), kHandled, {3}},
        {"checksum 0 skips the test", corrupt(MakePacket(1, 0, REPLY_ORIENTATION_INFO, {3, 0, 0, 0}, true), 8),
         kHandled, {3}},
        {"payload byte changed", corrupt(MakePacket(1, 0, REPLY_ORIENTATION_INFO, {3, 0, 0, 0}), 8), kBadChecksum,
         {}},
        {"checksum low byte first", lowByteFirst, kBadChecksum, {}},
        {"odd length carries 0", MakePacket(1, 0, REPLY_ORIENTATION_INFO, {3, 0, 0}), kHandled,
         {3}},
        {"odd length, field set", [] {
             auto p = MakePacket(1, 0, REPLY_ORIENTATION_INFO, {3, 0, 0});
             // GetCheckSum gives 0 for any odd length, so an odd-length packet must carry 0; a
             // nonzero field at index 5 no longer matches.
             p[5] = 0x12;
             return p;
         }(), kBadChecksum, {}},
        {"unknown command 9", MakePacket(1, 0, 9, {3, 0, 0, 0}), kUnknownCommand, {}},
        {"unknown command 0", MakePacket(1, 0, 0, {3, 0, 0, 0}, true), kUnknownCommand, {}},
    };
    for (const Case& c : cases) {
        directions_.clear();
        EXPECT_EQ(Feed(c.packet), c.result) << c.name;
        EXPECT_EQ(directions_, c.reported) << c.name;
        // Every case, whether accepted or rejected, leaves the parser hunting again.
        EXPECT_EQ(param_->fillOffset, -1) << c.name;
    }
}

TEST_F(Parser, LedRepliesReachTheirCallbacks)
{
    struct Seen {
        std::vector<uint8_t> info, mode;
    } seen;
    param_->userData = &seen;
    param_->ledInfoCallback = [](void* s, uint8_t a, uint8_t b, uint8_t c, const uint8_t* rest) {
        // The info callback gets three bytes plus a pointer to the rest; the 6-byte payload makes
        // rest[0] and rest[1] payload bytes 4 and 5.
        static_cast<Seen*>(s)->info = {a, b, c, rest[0], rest[1]};
    };
    param_->ledModeCallback = [](void* s, uint8_t a, uint8_t b) { static_cast<Seen*>(s)->mode = {a, b}; };
    EXPECT_EQ(Feed(MakePacket(2, 0, REPLY_LED_INFO, {1, 2, 3, 4, 5, 6})), kHandled);
    EXPECT_EQ(Feed(MakePacket(2, 0, REPLY_LED_MODE, {7, 8})), kHandled);
    EXPECT_EQ(seen.info, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(seen.mode, (std::vector<uint8_t>{7, 8}));
}

TEST_F(Parser, RepliesWithoutCallbacksAreIgnored)
{
    // A null callback is skipped, and the packet still counts as handled.
    param_->orientationCallback = nullptr;
    param_->deviceInfoCallback = nullptr;
    EXPECT_EQ(Feed(MakeDeviceInfoReply(SensorIdentity())), kHandled);
    EXPECT_EQ(Feed(MakePacket(2, 0, REPLY_LED_INFO, {1, 2, 3, 4})), kHandled);
    EXPECT_EQ(Feed(MakePacket(2, 0, REPLY_LED_MODE, {1, 2})), kHandled);
    EXPECT_EQ(Feed(Facing(4)), kHandled);
    EXPECT_EQ(Feed(MakeDirectionPacket(4)), kHandled);
}

TEST_F(Parser, LargestPayloadCompletes)
{
    int modeReplies = 0;
    param_->userData = &modeReplies;
    param_->ledModeCallback = [](void* count, uint8_t, uint8_t) { ++*static_cast<int*>(count); };
    const std::vector<uint8_t> payload(kMaxReceivePayload, 0x5A);
    // A payload of exactly kMaxReceivePayload bytes, with checksum 0, is dispatched once.
    EXPECT_EQ(Feed(MakePacket(2, 0, REPLY_LED_MODE, payload, true)), kHandled);
    EXPECT_EQ(modeReplies, 1);
}

TEST_F(Parser, OversizedPacketsAreAbandonedAndNeverDispatched)
{
    param_->ledModeCallback = [](void* self, uint8_t, uint8_t) {
        ADD_FAILURE() << "oversized packet dispatched";
        (void)self;
    };
    // Every length here is too large, so no whole packet or later chunk of its bytes may be
    // dispatched; the callback fails the test if it is called.
    for (size_t length : {122, 127, 200, 249, 250, 255}) {
        SCOPED_TRACE(length);
        // Payload free of sync bytes, checksum 0: it would pass if completed.
        const auto packet = MakePacket(2, 0, REPLY_LED_MODE, std::vector<uint8_t>(length, 0x5A), true);
        EXPECT_EQ(Feed(packet), kChunkConsumed);
        for (size_t at = 0; at < packet.size(); at += 37)
            EXPECT_EQ(Feed(std::vector<uint8_t>(packet.begin() + static_cast<long>(at),
                                                packet.begin() + static_cast<long>(std::min(at + 37, packet.size())))),
                      kChunkConsumed);
        // 300 more filler bytes with no sync byte must not bring back the abandoned packet.
        EXPECT_EQ(Feed(std::vector<uint8_t>(300, 0x5A)), kChunkConsumed);

        // Hunting again: the next real packet gets through.
        directions_.clear();
        // This packet's direction is reported on its own, with no agreement needed, which shows
        // the parser is hunting again.
        EXPECT_EQ(Feed(MakeDirectionPacket(2)), kHandled);
        EXPECT_EQ(directions_, std::vector<uint8_t>{2});
    }
}

TEST_F(Parser, OversizedHeaderDoesNotSwallowTheNextPacket)
{
    // The oversized packet is given up right after its header, so a packet
    // that follows in the next chunk is found.
    auto header = MakePacket(2, 0, REPLY_LED_MODE, std::vector<uint8_t>(200, 0), true);
    // Only the sync byte and the header are kept, which is enough for the parser to see the
    // oversized length.
    header.resize(1 + kPacketHeaderSize);
    EXPECT_EQ(Feed(header), kChunkConsumed);
    EXPECT_EQ(Feed(MakeDirectionPacket(1)), kHandled);
    EXPECT_EQ(directions_, std::vector<uint8_t>{1});
}

}  // namespace
