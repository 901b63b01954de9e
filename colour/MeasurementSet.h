#pragma once
// The measurement data-set records: reference colours of a chart, device
// values of a chart shot and the profile engine's intermediate sets all travel
// in these fixed-layout plain records. The functions over them live in
// colour/MeasurementSetOps.h.
//
// Unset values, as the file reader leaves them: -1 for the sample number,
// device values, XYZ and L*; -999 for a*, b*, chroma and hue.

#include <cstdint>

// Sizes of the fixed fields. Every write into them is bounded.
constexpr int kSampleNameSize = 32;      // 31 characters and the terminator
constexpr int kSampleControlSize = 12;   // 11 characters and the terminator
constexpr int kDeviceValueCount = 9;
constexpr int kSpectralValueCount = 120; // most bands a spectrum may have
constexpr int kChannelNameCount = 18;
constexpr int kChannelNameSize = 64;     // 63 characters and the terminator
constexpr int kGamutTableRows = 21;      // lightness 0..100 in steps of 5
constexpr int kGamutTableColumns = 51;   // hue 0..100 in steps of 2
constexpr int kGamutTableSize = kGamutTableRows * kGamutTableColumns; // 1071

constexpr float kUnsetValue = -1.0f;
constexpr float kUnsetChromatic = -999.0f;

// A sampled spectrum: values from start to end nm in steps of step nm, that
// is (end - start) / step + 1 bands, never more than kSpectralValueCount.
// Reflectances are in percent (0..100) once read.
struct SpectralData {
    int32_t start; // first wavelength in nm, -1 for no spectrum
    int32_t end;   // last wavelength in nm
    int32_t step;  // wavelength step in nm
    double values[kSpectralValueCount];
};

struct MeasurementSample {
    char name[kSampleNameSize];       // SAMPLE_LOC, SAMPLE_NAME or SAMPLE_ID text
    char control[kSampleControlSize]; // CONTROL code: "I", "N", "LC", "BK", "GB", "PR", ...
    int32_t sampleId;                 // zero-based sample number
    float device[kDeviceValueCount];  // in the file's units (RGB 0..255, CMY(K) 0..100)
    float XYZ[3];                     // 0..100, Y of a perfect white 100
    float Lab[3];
    float LCh[3];                     // as read from or written to the LCH columns
    float dE2000;                     // the DE2000 column
    SpectralData spectrum;            // meaningful only when the set's hasSpectra is true
};

// A set with device columns keeps the device space in deviceSpace and the
// colour space in measurementSpace; a set of colours only keeps its colour
// space ('Lab ' or 'XYZ ') in deviceSpace and four blanks in measurementSpace.
// Create it, initMeasurementSet it, fill it, and release it with
// freeMeasurementSet; the set owns samples and gamutTable.
struct MeasurementSet {
    int32_t sampleCount;
    uint32_t deviceSpace;         // ICC signature, sigNone for none
    int16_t deviceChannels;       // device channels in use, at most kDeviceValueCount
    uint32_t measurementSpace;    // 'XYZ ', 'Lab ', 'Lch ' or sigNone
    int16_t measurementChannels;  // 3 when measurementSpace is set, else 0
    bool hasSpectra;
    MeasurementSample* samples;   // sampleCount records, one allocation
    float* gamutTable;            // kGamutTableSize floats, or null
    int16_t extraKeywordCount;    // KEYWORD columns other than SAMPLE_LOC and CONTROL
    char channelNames[kChannelNameCount][kChannelNameSize];
};
