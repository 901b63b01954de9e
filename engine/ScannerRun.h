#pragma once
// The scanner lookup-table run: a polynomial model from device RGB to XYZ,
// optionally blended with a linear model corrected towards the chart's
// primaries, sampled into a 33-point 'mft2' A2B0 grid; with degree 1 a matrix
// profile instead. Also the two writers that follow such a run.

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/LChCorrection.h"
#include "engine/PolyModel.h"
#include "engine/ProfileModel.h"
#include "engine/ProfileRequest.h"
#include "engine/RunSupport.h"

#include <vector>

// The run takes both working sets over and releases them. gammas holds four
// floats (1.0 on entry); the gamma searches set the first three. Every option
// comes from the effective ScanPrefs. With `patches`, the run leaves there
// the patches its profile is to be judged on (see RunPatches).
EngineCode CreateScanLutProfile(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ProfileModel* model,
                                const char* profileName, float gammas[4], ScanPrefs* scanPrefs,
                                ProfileOptions* options, FitStatistics* fitStatistics,
                                const ProgressCallbacks* callbacks, RunPatches* patches = nullptr);

// Tries the power gammas 0.7, 1.1, ..., 2.7 per channel (green and blue within
// two steps of red) and keeps the best 1 / (5 mean + 2 max); ends with a fit of
// the chosen gammas, whose code it returns. kEngineGammaSearchAborted when the
// abort function answers non-zero.
EngineCode SearchPolyGammas(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                            PolyModel* polyModel, float gammas[4], FitStatistics* fitStatistics, int formula,
                            const ProgressCallbacks* callbacks);

// Primary corrections from the linear model's prediction of each primary
// patch against its measured colour; -32756 for a set that is not 'RGB '.
constexpr EngineCode kEngineNotRgbPrimaries = -32756;
EngineCode ApplyModelToPatches(const PolyModel* linearModel, const MeasurementSet* primarySet,
                               LChCorrectionTable* table);

// The lookup-table profile file of a scanner run (template layout): its
// input tables are those the run left in the record, else linear. With
// `written`, a copy of the bytes written.
EngineCode WriteLutProfile(ProfileModel* model, const char* profileName, uint32_t creator,
                           const ProfileOptions* options, float gammas[4], std::vector<uint8_t>* written = nullptr);

// The matrix profile of a linear run: a version-2 matrix/TRC file, or with
// outBuffer and outSize a version-4 'mAB ' profile in a malloc'd buffer that
// the caller frees. With `written`, a copy of the bytes.
EngineCode WriteMatrixProfile(ProfileModel* model, const char* profileName, uint32_t creator,
                              const ProfileOptions* options, float gammas[4], uint8_t** outBuffer,
                              uint32_t* outSize, std::vector<uint8_t>* written = nullptr);

// Bytes of the buffer that receives a matrix profile in memory.
constexpr uint32_t kMatrixProfileBufferSize = 200000;
