#pragma once
// How a raw developer renders camera values through a DNG camera profile:
// the colour temperature of a white (Robertson's isotemperature lines), the
// weight of each calibration at that temperature (linear in inverse
// temperature, clamped to the calibrations), the white of a camera neutral
// (found with the colour matrices interpolated at the white's own
// temperature), the linearized Bradford adaptation between two whites, and
// the camera-to-XYZ (D50) matrix: through the forward matrices when the
// profile has them, else through the inverse of the adapted colour matrix.
//
// Matrices are nine doubles row by row; XYZ is on the 0..1 scale.

#include <array>
#include <cstdint>
#include <vector>

using tSRO_Matrix3 = std::array<double, 9>;
using tSRO_Vector3 = std::array<double, 3>;

// The D50 white the rendering adapts to (that of the program's Lab).
constexpr tSRO_Vector3 kDngD50White = {0.96422, 1.0, 0.82521};

// Kelvin of an EXIF light-source code as the DNG rules take it (standard
// light A 2850 K, D65 6500 K, ...); 0 for a code without one.
double tSRO_dngLightSourceTemperature(uint32_t code);

// Correlated colour temperature of a chromaticity; clamped to the table's
// range (about 1667 K up to infinity, returned as 1e9 K).
double tSRO_xyToTemperature(double x, double y);

// Weight of calibration 1 at `kelvin`: 1 at or beyond its own temperature,
// 0 at or beyond calibration 2's, linear in 1 / T between them; 1 when the
// two temperatures are not both known and distinct.
double tSRO_calibrationWeight(double kelvin, double temperature1, double temperature2);

// The matrix that maps colours seen under `fromWhite` to those under
// `toWhite` (linearized Bradford; whites as XYZ with any positive Y).
tSRO_Matrix3 tSRO_bradfordAdaptation(const tSRO_Vector3& fromWhite, const tSRO_Vector3& toWhite);

// What a DNG camera profile offers the rendering: its two calibrations
// (temperatures 0 when a calibration is missing; a zero matrix is absent).
struct tSRO_DngCalibrations {
    tSRO_Matrix3 colorMatrix1{};
    tSRO_Matrix3 colorMatrix2{};
    tSRO_Matrix3 forwardMatrix1{};
    tSRO_Matrix3 forwardMatrix2{};
    double temperature1 = 0;
    double temperature2 = 0;
};

// The rendering of one shot: its white (xy), the weight of calibration 1 at
// the white's temperature, and the matrix from the shot's camera values to
// XYZ adapted to D50, which takes the camera neutral, scaled to a largest
// channel of 1, to the D50 white (Y = 1).
struct tSRO_DngRendering {
    double whiteX = 0;
    double whiteY = 0;
    double temperature = 0;
    double weight1 = 0;
    bool forward = false; // through the forward matrices
    tSRO_Matrix3 cameraToD50{};
};

// False when the neutral has a channel that is not positive or no colour
// matrix inverts.
bool tSRO_dngRendering(const tSRO_DngCalibrations& calibrations, const tSRO_Vector3& cameraNeutral,
                       tSRO_DngRendering& rendering);

// A chart patch that is nearly neutral: its camera value in the shot and its
// reference XYZ under the shot's light (on the scale of the light's white).
struct tSRO_DngNeutralPatch {
    tSRO_Vector3 camera{};
    tSRO_Vector3 reference{};
};

// The shot's camera neutral (the raw value of a perfect white under its
// light, `lightWhite`) from the chart's near-neutral patches: each patch's
// camera value corrected for the patch's own slight colour through the
// colour matrices at the light's temperature, weighted by its luminance. A
// chart's grays are never quite neutral; taken as they are, they would tint
// the whole rendering. False without a usable patch or colour matrix.
bool tSRO_dngShotNeutral(const tSRO_DngCalibrations& calibrations, const std::vector<tSRO_DngNeutralPatch>& patches,
                         const tSRO_Vector3& lightWhite, tSRO_Vector3& neutral);
