#pragma once
// The request records of the profile engine: one ProfileRequest per profiling
// run, pointing at the option records, the statistics the run fills and the
// progress callbacks. The caller owns every record for the duration of one
// call; the engine keeps no pointer to them afterwards.
//
// Switches are bytes, off at 0 and on otherwise; texts are 8-bit and
// zero-terminated; colour-space and class values are ICC signatures.

#include <cstdint>

#include "colour/MeasurementSet.h"
#include "engine/ScanPrefsRecord.h"

constexpr int kEngineTextSize = 256; // fixed text fields: 255 characters and the terminator

struct ProgressCallbacks {
    void (*progress)(int32_t done, int32_t total); // or null
    int32_t (*abort)();                            // non-zero stops the run; or null
    // Every progress value lies in 0..total; the optimiser reports its stages
    // inside [stageStart, stageEnd].
    int32_t stageStart;
    int32_t stageEnd;
    int32_t total;
};

// Colour differences in the units of the formula used; a field that a run
// does not fill carries no meaning afterwards.
struct FitStatistics {
    float meanDeltaE;        // over the patches used
    float maxDeltaE;
    float stdDeltaE;         // gray profiles only
    float meanGrayBalance;   // over the "GB" patches, gray profiles only
    float maxGrayBalance;    // gray profiles only
    float meanWhiteDeltaE;   // over the "LC" patches, -1 without any (camera profiles only)
    float meanBlackDeltaE;   // over the "BK" patches, -1 without any (camera profiles only)
};

struct TransferCurves {
    int32_t channels;  // 0 none, 1 one curve for all channels, 3 one per channel
    int64_t entries;   // 256 or 65536 entries per curve
    uint16_t** curves; // `channels` pointers to curves with output 0..65535
};

constexpr int kTargetTableSize = 64;

// The job's chart targets; the engine reads only count and firstPatch.
struct TargetTable {
    int32_t count;                                  // at most kTargetTableSize
    int32_t unused1[kTargetTableSize];
    int32_t firstPatch[kTargetTableSize];           // patches of all earlier targets
    int32_t unused2[2 * kTargetTableSize];
    char texts1[kTargetTableSize][kEngineTextSize];
    char texts2[kTargetTableSize][kEngineTextSize];
    int32_t descriptions[4][kTargetTableSize];
};

// Profile type codes of ProfileOptions::profileType.
enum ProfileTypeCode : int32_t {
    kProfileArtRepro = 0,
    kProfilePhotography = 1,
    kProfilePhotographyC1 = 2,
    kProfileScanner = 3,
    kProfileReproPlus = 4,
    kProfileOtherC1 = 7,
    kProfileMatchGeneric = 10,
    kProfileGrayscale = 11,
};

// The callers zero the whole record before filling it.
struct ProfileOptions {
    uint8_t transparentMedia;        // bit 0 of the device attributes
    uint8_t matrixVariant;           // an ICC run uses the camera model and gamma search of a DCP run
    uint8_t negativeMedia;           // bit 2 of the device attributes
    uint8_t skipLutWriter;           // no lookup-table or matrix writer after a run
    SpectralData illuminantSpectrum; // viewing illuminant of spectral data; start 0 means none
    int32_t illuminantMode;          // 1: dual-illuminant DCP from pairs of shots
    int32_t observer;                // observer of spectral integration, read as 16 bits
    uint32_t creator;                // set from the request
    const char* copyright;           // set from the request
    uint32_t connectionSpace;        // 'XYZ ' or 'Lab '
    int32_t profileType;             // ProfileTypeCode
    int32_t grayWeight;              // carried, not read by the engine
    int32_t settingsValue;           // carried, not read by the engine
    uint8_t writeDcp;                // a DCP instead of an ICC profile
    float exposureOffset;
    uint8_t autoExposure;
    uint8_t withP1mx;                // add the private 'P1MX' tag
    uint8_t iccVersion4;             // version 4.4 instead of 2.0
    int32_t formula;                 // 0 dE76, 1 dE94, 2 dE2000, 3 dE2000 without lightness weighting
    const char* cameraModel;         // UniqueCameraModel
    TransferCurves transferCurves;
    TargetTable* targets;            // or null
    const char* workFolder;          // folder of the run's working files; null: the private working folder
    const char* exifText;            // the shot's image information (XML) for the 'Exif' tag, or null
    const char* woflText;            // the job's description for the 'wofl' tag, or null
};

// Built by the chart view and carried by the job; copied into ProfileOptions.
struct ProfileSettings {
    int32_t illuminantMode;
    int32_t observer;
    int32_t profileType;
    int32_t grayWeight;
    int32_t settingsValue;
    float exposureOffset; // -1.0 for "Auto"
    uint8_t autoExposure;
};

struct ProfileRequest {
    const char* devicePath;      // CGATS file of device values (".pix")
    const char* measurementPath; // CGATS file of reference colours (".cie")
    void* reserved;              // not read, always null
    const char* profileName;     // file name or full path; a bare name goes into the output folder of its kind
    uint32_t creator;            // profile creator signature
    const char* copyright;       // text of the 'cprt' tag
    ScanPrefs* scanPrefs;
    ProfileOptions* options;
    FitStatistics* fitStatistics; // filled by the run
    ProgressCallbacks* callbacks; // or null
};
