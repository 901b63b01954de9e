#include "engine/RunSupport.h"

#include "colour/MeasurementFileWriter.h"
#include "colour/PrivateWorkingFolder.h"
#include "engine/IccWriter.h"
#include "engine/ProfileOutputFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

int32_t progressTotal(const ProgressCallbacks* callbacks)
{
    return callbacks ? callbacks->total : 0;
}

void reportProgress(const ProgressCallbacks* callbacks, int32_t done)
{
    if (!callbacks || !callbacks->progress)
        return;
    const int32_t total = callbacks->total;
    callbacks->progress(std::clamp(done, 0, std::max(total, 0)), total);
}

void reportStageStart(const ProgressCallbacks* callbacks)
{
    if (callbacks)
        reportProgress(callbacks, int32_t(int64_t(callbacks->stageStart) * callbacks->total / 100));
}

bool abortRequested(const ProgressCallbacks* callbacks)
{
    return callbacks && callbacks->abort && callbacks->abort() != 0;
}

std::string profileBaseName(const char* name)
{
    if (!name)
        return {};
    const std::string text(name);
    const size_t cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

void setModelDescription(ProfileModel& model, const char* profileName, const char* suffix)
{
    std::string base = profileBaseName(profileName);
    if (suffix && base.find(suffix) != std::string::npos)
        base.resize(base.size() >= 4 ? base.size() - 4 : 0);
    const size_t n = std::min(base.size(), sizeof model.description - 1);
    std::memcpy(model.description, base.data(), n);
    model.description[n] = '\0';
}

uint32_t deviceAttributeBits(const ProfileOptions& options)
{
    return (options.transparentMedia ? 1u : 0u) | (options.negativeMedia ? 4u : 0u);
}

std::string runWorkingFilePath(const ProfileOptions& options, const char* stem, const char* suffix)
{
    const std::string name = uniqueWorkingFileName(stem, suffix);
    if (options.workFolder && options.workFolder[0])
        return std::string(options.workFolder) + "/" + name;
    return workingFilePath(name);
}

std::string cameraDataDescriptor(const char* cameraModel)
{
    return std::string("DESCRIPTOR\t\"UniqueCameraModel='") + (cameraModel ? cameraModel : "") + "'\"\n";
}

EngineCode attachCameraData(ProfileModel& model, const MeasurementSet& set, uint16_t flags,
                            const ProfileOptions& options, const char* stem, const char* suffix)
{
    const std::string path = runWorkingFilePath(options, stem, suffix);
    if (path.empty())
        return kEngineOk;
    const std::string descriptor = cameraDataDescriptor(options.cameraModel);
    if (writeMeasurementFile(&set, path.c_str(), flags, 0, descriptor.c_str()) != resultSuccess)
        return kEngineOk; // its result does not decide the run; no file, no text
    const EngineCode code = ReadTargetText(&model, path.c_str());
    std::remove(path.c_str());
    return code;
}

void releaseA2b0Grid(ProfileModel& model)
{
    std::free(model.a2b0Lut.grid);
    model.a2b0Lut.grid = nullptr;
}

EngineCode writeIccProfileBytes(IccWriter* writer, const char* name, uint32_t creator, const ProfileOptions& options,
                                bool matrixOnly, bool withP1mx, bool version4, std::vector<uint8_t>& bytes)
{
    // Room for the largest profile, left uninitialised: only the written
    // bytes are copied out, and the pages never touched cost nothing (a
    // zero-filled vector of that size took longer than a whole matrix profile).
    const std::unique_ptr<uint8_t[]> room(new (std::nothrow) uint8_t[kIccImageSize]);
    if (!room)
        return kEngineOutOfMemory;
    uint32_t size = uint32_t(kIccImageSize);
    const EngineCode code = WriteIccProfile(writer, name, creator, options.copyright, options.exifText,
                                            options.woflText, matrixOnly, withP1mx, version4, room.get(), &size);
    try {
        bytes.assign(room.get(), room.get() + (code == kEngineOk ? size : 0));
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return kEngineOutOfMemory;
    }
    return code;
}

EngineCode writeProfileFile(const char* name, const std::vector<uint8_t>& bytes)
{
    ProfileOutputFile file;
    if (OpenProfileFile(file, name, true, kProfileFolderCamera) != 0)
        return kEngineProfileFileError;
    if (!file.write(bytes.data(), bytes.size()) || !file.close())
        return kEngineProfileFileError;
    return kEngineOk;
}

EngineCode handOverProfile(const std::vector<uint8_t>& bytes, uint32_t capacity, uint8_t** outBuffer,
                           uint32_t* outSize)
{
    *outBuffer = nullptr;
    *outSize = 0;
    if (bytes.size() > capacity)
        return kEngineProfileTooLarge;
    *outBuffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (!*outBuffer)
        return kEngineOutOfMemory;
    std::memcpy(*outBuffer, bytes.data(), bytes.size());
    *outSize = uint32_t(bytes.size());
    return kEngineOk;
}
