/*
 * XXTEA fixed at three words and 18 rounds. LoadKey reads the 16 key bytes as four big-endian
 * words, and Mix is the round function both directions share. btea_encrypt raises sum by kDelta
 * before each round and adds Mix to each word in turn, from the first word to the last.
 * btea_decrpyt starts at the final sum and walks the words in reverse, subtracting the same Mix
 * values.
 */
#include "protocol/cipher.h"

const uint8_t TEA_key[16] = {0x1f, 0x2e, 0x3d, 0x4c, 0x5b, 0x6a, 0x79, 0x88,
                             0x97, 0xa6, 0xb5, 0xc4, 0xd3, 0xe2, 0xf1, 0xa0};

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr int kWords = 3;
// Both directions must use the same count, because decryption's starting sum is derived from it.
constexpr int kRounds = 18;  // the sensor family's choice, not the usual 6 + 52 / n

void LoadKey(const uint8_t* key, uint32_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint32_t>(key[4 * i]) << 24 | static_cast<uint32_t>(key[4 * i + 1]) << 16 |
                 static_cast<uint32_t>(key[4 * i + 2]) << 8 | key[4 * i + 3];
}

uint32_t Mix(uint32_t y, uint32_t z, uint32_t sum, int p, uint32_t e, const uint32_t k[4])
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

}  // namespace

void btea_encrypt(uint32_t* v, const uint8_t* key)
{
    uint32_t k[4];
    LoadKey(key, k);
    uint32_t sum = 0;
    uint32_t z = v[kWords - 1];
    for (int round = 0; round < kRounds; ++round) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        int p = 0;
        for (; p < kWords - 1; ++p) {
            const uint32_t y = v[p + 1];
            // Each word is updated in place, and the new value becomes z for the next word's mix,
            // so the order of the words cannot change.
            z = v[p] += Mix(y, z, sum, p, e, k);
        }
        const uint32_t y = v[0];
        z = v[kWords - 1] += Mix(y, z, sum, p, e, k);
    }
}

void btea_decrpyt(uint32_t* v, const uint8_t* key)
{
    uint32_t k[4];
    LoadKey(key, k);
    // kDelta * 18 wraps modulo 2^32 to the same sum that encryption reaches after its last round.
    uint32_t sum = kDelta * kRounds;
    uint32_t y = v[0];
    for (int round = 0; round < kRounds; ++round) {
        const uint32_t e = (sum >> 2) & 3;
        int p = kWords - 1;
        for (; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= Mix(y, z, sum, p, e, k);
        }
        const uint32_t z = v[kWords - 1];
        y = v[0] -= Mix(y, z, sum, p, e, k);
        // sum is lowered after the round, mirroring encryption, which raises it before.
        sum -= kDelta;
    }
}
