#pragma once
// The 16-bit Lab samples of the quality control. L* runs to 65535 like the
// version-4 encoding, but a* and b* keep the legacy offset of 0x8000:
//
//   component   value -> sample                     sample -> value
//   L*          round(L* / 100 x 65535)             s / 65535 x 100   (100 = 0xFFFF)
//   a*, b*      round((v / 128 + 1) x 32768)        (s / 32768 - 1) x 128
//               = 256 v + 32768                     (0 = 0x8000, -128 = 0, 127.996 = 0xFFFF)
//
// Encoding rounds half up and clamps to 0..65535, so no sample wraps. Mixing
// this up with the version-4 offset (0x8080) moves every neutral a*, b* by
// half a unit, which is enough to shift verdicts.

#include <array>
#include <cstdint>

using QcLab16 = std::array<uint16_t, 3>;

QcLab16 encodeQcLab16(const double lab[3]);
void decodeQcLab16(const QcLab16& samples, double lab[3]);
