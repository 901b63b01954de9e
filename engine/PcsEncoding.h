#pragma once
// The number encodings of ICC profiles that the engine's writers, grid
// builders and colour corrections share. Every 16-bit colour value that
// reaches a profile, and every one read back from it, goes through here, so
// writing and reading can never disagree.
//
//   encoding                     used in                       value -> code
//   ---------------------------  ----------------------------  -------------------------------------------
//   16-bit Lab, legacy           'mft2' (lut16) tables, grids  L* 0..100     -> L* x 65280 / 100   (100 = 0xFF00)
//                                                              a*, b* -128..127.99609375 -> 256 a* + 32768
//                                                                                      (0 = 0x8000, 127.996 = 0xFFFF)
//   16-bit Lab, version 4        'mAB ' tables, grids          L* 0..100     -> L* x 65535 / 100   (100 = 0xFFFF)
//                                                              a*, b* -128..127 -> (a* + 128) x 65535 / 255
//                                                                                      (0 = 0x8080, 127 = 0xFFFF)
//   16-bit XYZ                   'mft2'/'mAB ' XYZ grids,      X, Y, Z on 0..1 -> round(v x 32768) (1.0 = 0x8000,
//                                image samples                 largest 1 + 32767/32768 = 0xFFFF)
//   s15Fixed16Number             'XYZ ', matrices, header D50  v -> round(v x 65536) half away from zero,
//                                                              two's complement (-1.0 = FF FF 00 00)
//   u8Fixed8Number               one-entry 'curv' (gamma)      entry = gamma x 1000; high byte trunc(gamma),
//                                                              low byte trunc(fraction x 255 + 0.5)
//
// The Lab encoders truncate toward zero, as the grid builders always have;
// values outside the range are clipped first, so no code wraps around. The
// decoders are exact inverses of the scales above.
//
// The 255 in the u8Fixed8 fraction is kept as profiles of this system have
// always been written (1.8 -> 01 CC); readers divide by 256 as usual.

#include <cstdint>

// Which 16-bit Lab encoding a table uses: legacy for 'mft2', version 4 for 'mAB '.
enum class LabEncoding { Legacy16, Version4 };

uint16_t encodeLabL16(LabEncoding encoding, double lightness);
uint16_t encodeLabAB16(LabEncoding encoding, double ab);
double decodeLabL16(LabEncoding encoding, uint16_t code);
double decodeLabAB16(LabEncoding encoding, uint16_t code);

// Whole triples (L*, a*, b*).
void encodeLab16(LabEncoding encoding, const double lab[3], uint16_t out[3]);
void decodeLab16(LabEncoding encoding, const uint16_t code[3], double lab[3]);

// 16-bit XYZ: v on the scale 0..1 (callers with 0..100 divide by 100 first).
uint16_t encodeXyz16(double v);
double decodeXyz16(uint16_t code);

// s15Fixed16Number: the 32-bit pattern (write it big-endian). Values beyond
// the range clip to the largest or smallest number; NaN gives 0.
uint32_t EncodeS15Fixed16(double v);
double decodeS15Fixed16(uint32_t bits);

// u8Fixed8Number of a gamma stored as gamma x 1000 (a one-entry tone curve).
uint16_t encodeU8Fixed8Gamma(uint32_t gammaTimes1000);
double decodeU8Fixed8(uint16_t bits);
// The gamma x 1000 to store so that a reader of the one-entry curve sees the
// gamma nearest to `gamma` (within 1/512); trunc(gamma x 1000) can read as much
// as 1/256 lower.
uint32_t gammaTimes1000ForReaders(double gamma);
