#pragma once
// Helpers shared by the profile runs: progress and abort through the run's
// callbacks, the description and attributes of the model, the run's working
// files and the working sets a run owns.

#include "colour/MeasurementSet.h"
#include "colour/MeasurementSetOps.h"
#include "engine/EngineResultCodes.h"
#include "engine/ProfileModel.h"
#include "engine/ProfileRequest.h"

#include <cstdint>
#include <string>
#include <vector>

struct IccWriter;

// progress(done, total) when the run has a progress function; done is held
// inside 0..total.
void reportProgress(const ProgressCallbacks* callbacks, int32_t done);
// The first report of a run: stageStart x total / 100.
void reportStageStart(const ProgressCallbacks* callbacks);
// The run's total (0 without callbacks).
int32_t progressTotal(const ProgressCallbacks* callbacks);
// True when the run has an abort function and it answers non-zero.
bool abortRequested(const ProgressCallbacks* callbacks);

// The part of a profile name after its last "\" or "/" (the whole name without one).
std::string profileBaseName(const char* name);
// The model's description: the base name, less its last four characters when
// it contains `suffix` (null: kept whole), cut to fit the field.
void setModelDescription(ProfileModel& model, const char* profileName, const char* suffix);
// Bit 0 transparency, bit 2 negative, as the first word of the device attributes.
uint32_t deviceAttributeBits(const ProfileOptions& options);

// A path for one of the run's working files, unique to the run: inside the
// options' work folder, or the private working folder when none is given.
// Empty when no folder is available.
std::string runWorkingFilePath(const ProfileOptions& options, const char* stem, const char* suffix);
// The descriptor line of a camera data file.
std::string cameraDataDescriptor(const char* cameraModel);
// Writes `set` with `flags` and the camera descriptor to a file of the run,
// reads it back as the model's target text and removes it. Returns the code of
// ReadTargetText; a file that cannot be written leaves the model without a text.
EngineCode attachCameraData(ProfileModel& model, const MeasurementSet& set, uint16_t flags,
                            const ProfileOptions& options, const char* stem, const char* suffix);

// The profile `writer` makes, into `bytes` (at most kIccImageSize of them);
// the codes of WriteIccProfile.
EngineCode writeIccProfileBytes(IccWriter* writer, const char* name, uint32_t creator, const ProfileOptions& options,
                                bool matrixOnly, bool withP1mx, bool version4, std::vector<uint8_t>& bytes);
// Profile bytes into the file `name` (a bare name into the camera profile
// folder), whole or not at all: 0 or kEngineProfileFileError.
EngineCode writeProfileFile(const char* name, const std::vector<uint8_t>& bytes);
// Profile bytes handed to the caller in a malloc'd buffer of `capacity`
// bytes: kEngineProfileTooLarge (nothing handed over) when they do not fit,
// kEngineOutOfMemory without the buffer.
EngineCode handOverProfile(const std::vector<uint8_t>& bytes, uint32_t capacity, uint8_t** outBuffer,
                           uint32_t* outSize);

// A measurement set that the holder releases (samples and gamut table).
class OwnedSet {
public:
    OwnedSet() { initMeasurementSet(&set_); }
    explicit OwnedSet(MeasurementSet* adopt) : adopted_(adopt) {}
    ~OwnedSet() { freeMeasurementSet(get()); }
    OwnedSet(const OwnedSet&) = delete;
    OwnedSet& operator=(const OwnedSet&) = delete;
    MeasurementSet* get() { return adopted_ ? adopted_ : &set_; }
    MeasurementSet* operator->() { return get(); }

private:
    MeasurementSet set_{};
    MeasurementSet* adopted_ = nullptr;
};

// The patches of a run as its profile is judged on them: the device values
// the profile takes and the reference colours before any white mapping, the
// ignored patches left out.
struct RunPatches {
    OwnedSet device;
    OwnedSet reference;
};

// The A2B0 grid of the model released and cleared (after a failed run).
void releaseA2b0Grid(ProfileModel& model);
