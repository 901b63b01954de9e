#pragma once
// ICC signatures are 32-bit integers of four ASCII characters, the first
// character in the high byte; four blanks stand for none.

#include <cstdint>

using tSRO_Signature = uint32_t;

constexpr tSRO_Signature iccSignature(const char (&s)[5])
{
    return (tSRO_Signature(uint8_t(s[0])) << 24) | (tSRO_Signature(uint8_t(s[1])) << 16) |
           (tSRO_Signature(uint8_t(s[2])) << 8) | tSRO_Signature(uint8_t(s[3]));
}

constexpr tSRO_Signature kNoSignature = iccSignature("    ");
