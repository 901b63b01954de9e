#pragma once
// The profile engine's entries: a profiling run from a ProfileRequest (the
// two CGATS files of a chart), the choice of the computation (gray profile,
// scanner lookup-table profile, camera profile) and of the writer after it,
// the same for profiles returned in memory, the gray profile, and the live
// preview profile built from arrays of patch values.
//
// All entries are synchronous and return a 16-bit code (EngineResultCodes.h).
// A profiling run may overlap a quick profile; two quick profiles must not
// overlap (the quick profile's callbacks are process-wide).

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/ProfileModel.h"
#include "engine/ProfileRequest.h"

#include <cstdint>

// Below this many device samples a scanner profile type takes the camera run.
constexpr int kScannerLutMinimumSamples = 140;

EngineCode RunProfileRequest(const ProfileRequest* request);

EngineCode CreateProfileFromFiles(const char* devicePath, const char* measurementPath, const char* profileName,
                                  uint32_t creator, const char* copyright, ScanPrefs* scanPrefs,
                                  ProfileOptions* options, FitStatistics* fitStatistics,
                                  const ProgressCallbacks* callbacks);

// Writes a profile file. The sets stay the caller's (the runs work on copies).
EngineCode CreateProfile(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, const char* profileName,
                         uint32_t creator, const char* copyright, ScanPrefs* scanPrefs, ProfileOptions* options,
                         FitStatistics* fitStatistics, const ProgressCallbacks* callbacks);

// Returns the profile in *outBuffer, a malloc'd buffer the caller frees, and
// its size in *outSize; creator '????'. Without outBuffer it does nothing and
// returns 0.
EngineCode CreateProfileInMemory(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                 uint8_t** outBuffer, uint32_t* outSize, const char* profileName,
                                 const char* copyright, ScanPrefs* scanPrefs, ProfileOptions* options,
                                 FitStatistics* fitStatistics, const ProgressCallbacks* callbacks);

// A gray profile from device sets whose every patch is neutral: a tone curve
// from device level to L*, as a DCP (asDcp) or a one-channel ICC profile at
// profileName. Takes both working sets over. Fills statistics fields 1 to 5.
EngineCode CreateGrayProfile(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ScanPrefs* scanPrefs,
                             ProfileModel* model, uint32_t creator, const char* copyright,
                             const char* profileName, const char* cameraModel, bool asDcp,
                             FitStatistics* fitStatistics);

using QuickProgressFunction = void (*)(void* context, int32_t done, int32_t total);
using QuickAbortFunction = int32_t (*)();

// The live preview profile from patch arrays: rgbValues and xyzValues hold
// three doubles per patch (device 0..255, XYZ 0..100); skipFlags (a byte per
// patch) and controlCodes (three characters per patch) may be null. An empty
// name becomes "QuickProfile v4.icc" (linear) or "TavrelProfile.icc".
// outMeanDeltaE and outMaxDeltaE may be null. -1 without patches or arrays.
EngineCode CreateQuickProfile(uint8_t** outBuffer, uint32_t* outSize, const char* profileName,
                              const char* copyright, int32_t patchCount, const uint8_t* skipFlags,
                              const char* controlCodes, const double* rgbValues, const double* xyzValues,
                              bool linear, float* outMeanDeltaE, float* outMaxDeltaE, void* context,
                              QuickProgressFunction progressFunction, QuickAbortFunction abortFunction,
                              const char* workFolder);

// The ProgressCallbacks functions of a quick profile: they call the functions
// stored by CreateQuickProfile and answer 0 when none is stored.
void QuickProgressTrampoline(int32_t done, int32_t total);
int32_t QuickAbortTrampoline();
