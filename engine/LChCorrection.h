#pragma once
// Lightness, chroma and hue corrections of a profile's colours: a table of
// primary corrections (a hue circle through the chart's primaries) and of
// local corrections (a box in L*, C*, h), applied to one Lab colour at a time.

#include <cstdint>

constexpr int kLChRecordCount = 20;
constexpr int kLChRecordFloats = 14;
constexpr int kLChFirstLocalRecord = 6;

// Positions in a primary-correction record (positions 0 and 1 hold -1,
// 6 to 11 are not read).
enum PrimaryCorrectionField {
    kPrimarySourceHue = 2,    // hue of the model's prediction, degrees
    kPrimaryLightnessDiff = 3, // measured L* minus predicted L*
    kPrimaryChromaRatio = 4,  // measured C* / predicted C*
    kPrimaryTargetHue = 5,    // measured hue, degrees
    kPrimaryPower = 12,
    kPrimaryTargetChroma = 13, // measured C*
};

// Positions in a local-correction record (12 and 13 are not read).
enum LocalCorrectionField {
    kLocalCentreL = 0, kLocalCentreC = 1, kLocalCentreHue = 2,
    kLocalTargetL = 3, kLocalTargetC = 4, kLocalTargetHue = 5,
    kLocalMinL = 6, kLocalMinC = 7, kLocalStartHue = 8,
    kLocalMaxL = 9, kLocalMaxC = 10, kLocalEndHue = 11,
};

struct LChCorrectionTable {
    float records[kLChRecordCount][kLChRecordFloats];
    int16_t primaryCount; // primary records in use from record 0, in order of increasing source hue
    int16_t localCount;   // local records in use from record kLChFirstLocalRecord
};

// Corrects lab (L*, a*, b*) in place. a* and b* come out clipped to -128..128,
// L* to 0..100, chroma to 0..181.
void ApplyLChCorrections(float lab[3], const LChCorrectionTable& table);
// The same without the clipping of a* and b*, for DNG hue/saturation maps.
void ApplyDcpLChCorrections(float lab[3], const LChCorrectionTable& table);
// ApplyDcpLChCorrections that tells whether two primaries bracketed the
// colour's hue or a local correction reached it. L* is clipped and a*, b*
// recomputed either way.
bool InterpolateHueCorrection(float lab[3], const LChCorrectionTable& table);
