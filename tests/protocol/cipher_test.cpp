/*
 * Checks the project's block cipher on 3-word blocks against a reference encipher written here.
 * The cipher's output must match 18 rounds with the key words below and differ from 23 rounds, and
 * deciphering must restore each block.
 */
#include "protocol/cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using Block = std::array<uint32_t, 3>;

// Textbook XXTEA encipher (Wheeler and Needham's corrected block TEA) with
// the round count as a parameter; the published count for 3 words is 23.
Block ReferenceEncrypt(Block v, const uint32_t key[4], int rounds)
{
    const uint32_t delta = 0x9E3779B9u;
    const unsigned n = 3;
    uint32_t sum = 0, y, z = v[n - 1];
    unsigned p, e;
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))
    // Each round adds delta to sum and derives e from it. Words 0 and 1 are then mixed with their
    // successors, and the last word with v[0]; z always holds the word just updated.
    while (rounds-- > 0) {
        sum += delta;
        e = (sum >> 2) & 3;
        for (p = 0; p < n - 1; p++) {
            y = v[p + 1];
            z = v[p] += MX;
        }
        y = v[0];
        z = v[n - 1] += MX;
    }
#undef MX
    return v;
}

void KeyWords(uint32_t out[4])
{
    // The stored key 1f2e3d4c 5b6a7988 97a6b5c4 d3e2f1a0, read big-endian.
    out[0] = 0x1f2e3d4c;
    out[1] = 0x5b6a7988;
    out[2] = 0x97a6b5c4;
    out[3] = 0xd3e2f1a0;
}

std::array<Block, 200> RandomBlocks()
{
    // A fixed seed gives every run the same 200 blocks.
    std::mt19937 random(2024);
    std::array<Block, 200> blocks;
    for (auto& b : blocks)
        b = {static_cast<uint32_t>(random()), static_cast<uint32_t>(random()), static_cast<uint32_t>(random())};
    // The first two blocks are replaced by the all-zero and all-ones edge cases.
    blocks[0] = {0, 0, 0};
    blocks[1] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    return blocks;
}

TEST(Cipher, EighteenRoundsOfXxteaWithTheBigEndianKey)
{
    uint32_t key[4];
    KeyWords(key);
    for (const Block& plain : RandomBlocks()) {
        Block enciphered = plain;
        btea_encrypt(enciphered.data(), TEA_key);
        EXPECT_EQ(enciphered, ReferenceEncrypt(plain, key, 18));
        EXPECT_NE(enciphered, ReferenceEncrypt(plain, key, 23)) << "the published round count is not ours";
    }
}

TEST(Cipher, DecipherUndoesEncipher)
{
    for (const Block& plain : RandomBlocks()) {
        Block block = plain;
        btea_encrypt(block.data(), TEA_key);
        // Every block must change when enciphered, the all-zero one included, or the round trip
        // would show nothing.
        ASSERT_NE(block, plain);
        btea_decrpyt(block.data(), TEA_key);
        EXPECT_EQ(block, plain);
    }
}

}  // namespace
