#pragma once
// The records through which quality control hands gray and primary
// corrections to the engine: one requested correction, one chart patch with
// its reference and profile colours, and the patch pairs that name the patches
// the primary corrections rest on.

#include <cstdint>

// One gray or primary correction: the patch's colour before correction and
// the change asked for. Changes entered as a*/b* arrive as dC and dh.
struct CorrectionRecord {
    int16_t callerData[2]; // the caller's own, not read by the engine
    double L, a, b;        // colour before correction
    double C, h;           // its chroma and hue (degrees)
    double dL, dC, dh;     // requested change of lightness, chroma and hue (degrees)
};

constexpr int kPatchControlBytes = 12;
constexpr int kPatchControlChars = 7; // characters of CONTROL a caller copies

struct PatchRecord {
    int16_t row;    // from 0
    int16_t column; // from 0
    char control[kPatchControlBytes]; // the patch's CONTROL text, NUL-terminated
    double referenceL, referenceA, referenceB; // the chart's reference colour
    double profileL, profileA, profileB;       // the colour the current profile gives the patch
    double difference;                         // CIEDE2000 between the two
};

// A chart patch named by row and column (both from 0).
struct PatchPair {
    int16_t row;
    int16_t column;
};

inline bool operator==(const PatchPair& x, const PatchPair& y)
{
    return x.row == y.row && x.column == y.column;
}
