#pragma once
// The scan preferences of one profiling run: a plain record that the callers
// fill and the engine and the set analyses of the colour library read. It
// carries no functions, so the lower libraries can see it without linking the
// engine. Switches are bytes, off at 0 and on otherwise; the text is 8-bit and
// zero-terminated.

#include <cstdint>

// Bytes of `added_point_file`, the terminating zero included.
constexpr int kScanPrefsAddedPointFileSize = 256;

struct ScanPrefs {
    float whiteXYZ[3];          // out: the white the white mapping used
    float blackXYZ[3];          // out: the black the white mapping used
    float whiteLightness;       // L* given to the white patch by the white mapping
    float whiteLevels[3];       // device levels of the white, R, G, B
    int32_t poly_quality;       // polynomial degree; 1 is a linear (matrix) model
    uint8_t map_relative;
    uint8_t map_absolute;
    uint8_t map_white_maintain_hue;
    uint8_t map_black_to_zero;
    uint8_t map_black_maintain_hue;
    uint8_t map_in_XYZ;
    uint8_t map_in_LAB;
    uint8_t iterate_on_gamma;
    uint8_t iterate_on_gamma_basic;
    uint8_t add_points_out_of_gamut;
    uint8_t merge_transform_with_alt;
    uint8_t maintain_original_gray;
    uint8_t addWhiteAnchors;
    uint8_t forceWhite98;
    uint8_t levelsGiven;
    uint8_t neutralAxis;
    uint8_t mapChromaticity;
    char added_point_file[kScanPrefsAddedPointFileSize];
};
