// XXTEA over the 12-byte identity block of a device-information reply:
// 3 words, 18 rounds, delta 0x9E3779B9, key words read big-endian.
#pragma once

#include <cstdint>

extern const uint8_t TEA_key[16];

// Both work in place on exactly three 32-bit words.
void btea_encrypt(uint32_t* words, const uint8_t* key);
void btea_decrpyt(uint32_t* words, const uint8_t* key);
