#pragma once
// The camera profile run: from the device values of a chart shot and the
// chart's reference colours to a parametric camera model (a linear start fit
// with a gamma search, then up to four optimiser stages), written as an ICC
// profile with an 'mft2' A2B0 grid (to a file or into memory) or as a DCP of
// one or two calibration illuminants.

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/PolyModel.h"
#include "engine/ProfileModel.h"
#include "engine/ProfileRequest.h"

#include <string>

// Takes both working sets over and releases them. gammas: four floats, 1.0 on
// entry. With outBuffer and outSize the ICC profile goes into a malloc'd
// buffer the caller frees; otherwise to the file profileName.
EngineCode CreateScanPowProfile(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ProfileModel* model,
                                const char* profileName, float gammas[4], ScanPrefs* scanPrefs,
                                ProfileOptions* options, FitStatistics* fitStatistics,
                                const ProgressCallbacks* callbacks, uint8_t** outBuffer, uint32_t* outSize);

// Gamma searches of the linear start model (bias-curve gammas 0.10, 0.12, ...,
// 0.90; the best 1 / (mean + max) wins); both end with a fit of the chosen
// gammas and return its code. The common search tries one gamma for all
// channels, the channel search 975 combinations with green and blue within
// two steps of red, reporting progress and polling abort before each fit
// (kEngineGammaSearchAborted).
EngineCode SearchCommonGamma(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                             PolyModel* polyModel, float gammas[4], FitStatistics* fitStatistics, int formula);
EngineCode SearchChannelGammas(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                               PolyModel* polyModel, float gammas[4], FitStatistics* fitStatistics, int formula,
                               const ProgressCallbacks* callbacks);

// The camera model name a DCP carries: known model names rewritten to the
// names raw converters expect; an empty name becomes kUnknownCameraModel.
constexpr const char* kUnknownCameraModel = "Unknown Camera";
std::string dcpCameraModelName(const char* cameraModel);

// Runs the device values of both sets through the Capture One transfer
// curves; false (and nothing changed) when the curves are refused as too
// shallow (red entry 255 / 255 at most 0.1) or have no usable shape.
bool applyTransferCurves(const TransferCurves& curves, MeasurementSet* a, MeasurementSet* b);
