#pragma once
// ICC signatures: four ASCII characters in a 32-bit integer, the first
// character in the high byte. Four blanks stand for "none".

#include <cstdint>

constexpr uint32_t iccSignature(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16)
        | (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t sigNone = iccSignature("    ");  // 0x20202020
constexpr uint32_t sigRGB = iccSignature("RGB ");   // 0x52474220
constexpr uint32_t sigCMYK = iccSignature("CMYK");  // 0x434D594B
constexpr uint32_t sigCMY = iccSignature("CMY ");   // 0x434D5920
constexpr uint32_t sigLab = iccSignature("Lab ");   // 0x4C616220
constexpr uint32_t sigXYZ = iccSignature("XYZ ");   // 0x58595A20
constexpr uint32_t sigLch = iccSignature("Lch ");   // 0x4C636820
constexpr uint32_t sig2CLR = iccSignature("2CLR");
constexpr uint32_t sig3CLR = iccSignature("3CLR");
constexpr uint32_t sig4CLR = iccSignature("4CLR");
constexpr uint32_t sig5CLR = iccSignature("5CLR");
constexpr uint32_t sig6CLR = iccSignature("6CLR");
constexpr uint32_t sig7CLR = iccSignature("7CLR");
constexpr uint32_t sig8CLR = iccSignature("8CLR");

static_assert(sigNone == 0x20202020u);
static_assert(sigLch == 0x4C636820u);
