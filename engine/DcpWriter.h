#pragma once
// The engine's writer of DNG camera profiles (DCP): one or two calibration
// illuminants with colour and forward matrices, a tone curve and a
// hue/saturation/value map from the camera optimiser, the system's private
// data, and the small gray profile with a tone curve only.
//
// A file is one little-endian TIFF-style directory ("IIRC", directory at 8):
// entries in ascending tag order, a next-directory offset of 0 after them,
// values of four bytes or fewer inside their entry, every other value at an
// even offset (each item padded to a multiple of four bytes). Data items follow in a fixed order
// (texts, private data, colour matrices, tone curve, forward matrices, map
// dimensions and data, baseline exposure offset), then a final zero word.
//
//   type  TIFF name   written as
//   2     ASCII       the text and a terminating NUL, counted
//   1     BYTE        the private data: "Tessaro" NUL, then per given text
//                     "Exif" / "wofl" / "targ", NUL, the text, NUL
//   3     SHORT       calibration illuminants (EXIF light-source codes)
//   4     LONG        map dimensions, map encoding, default black render
//   10    SRATIONAL   numerator trunc(v x 10000) (toward zero), denominator 10000
//   11    FLOAT       tone curve (x, y) pairs, map entries (hue shift, sat scale, value scale)

#include <cstddef>
#include <cstdint>

#include "colour/ColourConversions.h"
#include "engine/CameraOptimizer.h"
#include "engine/EngineResultCodes.h"
#include "engine/IccWriter.h"
#include "engine/LChCorrection.h"

// Size of the image of a camera DCP and of the gray DCP.
constexpr size_t kDcpImageSize = 4000000;
constexpr size_t kGrayDcpImageSize = 20000;
constexpr int kDcpToneCurvePoints = 256;
// Longest profile name the writer keeps.
constexpr int kDcpMaxProfileName = 259;

// EXIF light-source codes of the calibration illuminants.
constexpr int32_t kDcpStandardLightA = 17;
constexpr int32_t kDcpD65 = 21;
constexpr int32_t kDcpD50 = 23;

struct DcpOptions {
    uint8_t writeToneCurve;          // write ProfileToneCurve
    uint8_t linearToneCurve;         // a straight curve scaled by the exposure factor
    float exposureFactor;            // 1.0 before the run; set by BuildDcpToneCurve
    uint8_t dualIlluminant;
    int32_t calibrationIlluminant1;  // EXIF light-source code, written as 16 bits
    int32_t calibrationIlluminant2;
    uint8_t defaultBlackRender;      // write DefaultBlackRender
    uint8_t autoExposure;            // exposure factor and forward matrices from the model
    float baselineExposureOffset;    // written when above 0
    uint8_t hueSatMap;               // write the map when the optimiser has corrections
    uint8_t linearHueSatMapEncoding;
    int32_t hueDivisions;
    int32_t saturationDivisions;
    int32_t valueDivisions;
    uint8_t monochrome;              // a map that removes all saturation
};

// The texts of a file; null or empty means none (the camera model and the
// profile name are always written).
struct DcpTexts {
    const char* cameraModel;
    const char* profileName;
    const char* copyright;
    const char* exifText;
    const char* woflText;
    const char* targetText;
};

// What one calibration illuminant contributes.
struct DcpCalibration {
    float forwardMatrix[9];
    float colourMatrix[9];
    const LChCorrectionTable* corrections; // or null
    const PointTable* outputCurves;        // three tables (X, Y, Z) or null
};

// Writes the DCP of one optimiser (two with options->dualIlluminant and a
// second optimiser). The file is `path` when it contains "dcp", else the
// profile name plus ".dcp" in the camera-profile folder. In a dual file every
// tag of index 1 comes from optimiser 2 (fitted under CalibrationIlluminant1,
// standard light A) and every tag of index 2 from optimiser 1 (D65); the tone
// curve and the exposure factor come from optimiser 1. The file is replaced
// whole or not at all. Codes: 0, 1001 (cannot open), 1002 (write failed),
// -108, kEngineProfileTooLarge, or a code of BuildDcpToneCurve.
EngineCode WriteDcpProfile(const IccWriter* writer, const char* path, const char* cameraModel,
                           const char* copyright, const char* exifText, const char* woflText,
                           CameraOptimizer* optimizer1, CameraOptimizer* optimizer2, DcpOptions* options);

// The profile name WriteDcpProfile gives a path or name: the part after the
// last "\" or "/" without its last four characters (when it is longer than
// that), at most kDcpMaxProfileName characters.
void DcpProfileName(const char* path, char* name, size_t nameSize);

// Builders of the file image into image[capacity]; *outLength receives its
// length. kEngineProfileTooLarge (nothing written past the capacity) when the
// file does not fit. toneCurve holds `points` values on 0..1, or is null.
EngineCode BuildSingleIlluminantDcp(uint8_t* image, size_t capacity, size_t* outLength, const DcpTexts& texts,
                                    const DcpCalibration& calibration, const float* toneCurve, int points,
                                    const DcpOptions& options);
EngineCode BuildDualIlluminantDcp(uint8_t* image, size_t capacity, size_t* outLength, const DcpTexts& texts,
                                  const DcpCalibration& illuminant1, const DcpCalibration& illuminant2,
                                  const float* toneCurve, int points, const DcpOptions& options);
// Camera model, profile name, copyright (when given) and the tone curve taken
// as it is between the fixed ends 0 and 1 (when given).
EngineCode BuildGrayDcp(uint8_t* image, size_t capacity, size_t* outLength, const char* cameraModel,
                        const char* profileName, const char* copyright, const float* toneCurve, int points);

// The hue/saturation/value map of one calibration: 3 x H x S x V floats,
// value outermost, saturation innermost. False (nothing written) for
// divisions a map cannot have (H < 1, S < 2, V < 1).
bool BuildDcpHueSatMap(const DcpCalibration& calibration, const DcpOptions& options, float* out, size_t outCount);
