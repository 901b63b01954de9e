#pragma once
// The lookup tags of a computed profile, as plain records that the runs fill
// and the ICC writers serialise: `LutRecord` for an 'mft1'/'mft2' tag,
// `MabRecord` for an 'mAB ' tag. Tables and grids are memory blocks
// (allocBlock) in native byte order; the writers turn them big-endian.
//
// Plain aggregates: zero them with `{}` (or memset) before filling.
//
// 16-bit Lab values in 'mft2' grids use the legacy encoding, those in 'mAB '
// grids the version-4 encoding (engine/PcsEncoding.h).

#include <cstdint>

// Most device channels a lookup record carries ('8CLR').
constexpr int kMaxLutChannels = 8;

struct LutRecord {
    uint32_t type;                      // 'mft1' (8-bit tables and grid) or 'mft2' (16-bit)
    uint16_t inputs;
    uint16_t outputs;
    uint16_t inputTableBytes;           // bytes per input table
    uint16_t outputTableBytes;          // bytes per output table
    uint16_t gridPoints;
    void* inputTables[kMaxLutChannels];
    void* outputTables[kMaxLutChannels];
    void* grid;                         // node values, first input slowest
    uint32_t gridBytes;
    float matrix[9];                    // copied with the record; the tag always carries the identity
};

struct MabRecord {
    uint16_t inputs;
    uint16_t outputs;
    uint16_t aCurveBytes;               // bytes per A curve
    uint16_t bCurveBytes;               // bytes per B curve and per M curve
    uint16_t gridPoints;                // its low byte is written once per input
    uint16_t* bCurves[kMaxLutChannels]; // one per output
    uint16_t* mCurves[kMaxLutChannels]; // one per output
    uint16_t* aCurves[kMaxLutChannels]; // one per input
    uint16_t* grid;
    uint32_t gridBytes;
    float matrix[12];                   // e00 e01 e02 e10 e11 e12 e20 e21 e22, then the offsets e03 e13 e23
};
