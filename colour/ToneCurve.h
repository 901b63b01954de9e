#pragma once
// One-dimensional tone curves: up to kToneCurveMaxPoints control points on a
// 0..100 square, tabulated into a float table and a 16-bit table of a chosen
// size, optionally followed by a power (gamma) step.

#include "colour/ResultCodes.h"

#include <cstdint>

constexpr int kToneCurveMaxPoints = 101;

// Owned by its caller; it owns its two tables (release them with freeToneCurve).
struct ToneCurve {
    float gamma;    // exponent of the power step; -1 once a mode-0 curve is built
    int16_t mode;   // 0 through the points; 1 pure gamma ramp; other: points, then gamma
    float pointX[kToneCurveMaxPoints]; // x on xMin..xMax, increasing
    float pointY[kToneCurveMaxPoints]; // y on 0..100
    int32_t tableSize;                 // entries in each table (256, 4096, 65536 in use)
    int16_t pointCount;                // points in use
    float xMin, xMax;                  // only the width xMax - xMin is used
    float yMin, yMax;
    float yLow, yHigh;                 // where point y 0 and y 100 land before building
    float outMin, outMax;              // range of the table values
    uint16_t* table16;                 // the table rounded to whole numbers
    float* tableFloat;
};

// Stores gamma, mode, table size and outMax, then resets the curve (which
// allocates and builds the tables). A table size of 0 or less gives
// errCurveSize and allocates nothing. `result` may be null. Returns the curve.
// The curve must not own tables yet: free them first when re-initialising.
ToneCurve* initToneCurve(ToneCurve* curve, int16_t mode, float gamma, int32_t tableSize, int32_t outMax,
                         ResultCode* result);
// Identity curve: gamma -1, mode 0 and outMax = tableSize - 1.
ToneCurve* initDefaultToneCurve(ToneCurve* curve, int32_t tableSize, ResultCode* result);
// The curve initDefaultToneCurve sets up, without tables: for
// toneCurveValueAt, which needs none.
ToneCurve defaultToneCurveWithoutTables(int32_t tableSize);
// Five identity points, ranges 0..100, fresh tables, built; errOutOfMemory
// when a table cannot be allocated (freeToneCurve still releases the other).
ResultCode resetToneCurve(ToneCurve* curve);
// Recomputes both tables from the points, the mode and the ranges.
void buildToneCurve(ToneCurve* curve);
// Copies the curve into a destination whose tables exist with at least the
// source's size; the destination keeps its own outMax and table storage.
void copyToneCurve(const ToneCurve* source, ToneCurve* destination);
void freeToneCurve(ToneCurve* curve);
// The value the curve through its points takes at a table position (0 to
// tableSize - 1), straight from its Bezier segments and without tables: what
// buildToneCurve's float table holds there, less the averaging over each
// entry and the table's overshoot just past each point (for mode 1 the ramp,
// for other modes before the power step). For a caller that needs a few
// values of a large table.
float toneCurveValueAt(const ToneCurve* curve, double entry);
// Float table at a fractional index, linear between neighbours, the ends
// held; 0 when the curve has no table.
float lookupToneCurve(const ToneCurve* curve, float x);
