#include "engine/ProfileEntries.h"

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "colour/SetAnalyses.h"
#include "engine/CameraRun.h"
#include "engine/IccWriter.h"
#include "engine/RunSupport.h"
#include "engine/ScanPrefs.h"
#include "engine/ScannerRun.h"
#include "engine/WrittenProfileCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the quick profile's trampolines call; written at each quick profile.
void* quickContext = nullptr;
QuickProgressFunction quickProgress = nullptr;
QuickAbortFunction quickAbort = nullptr;

constexpr uint32_t kMemoryCreator = iccSignature("????");

struct ModelHolder {
    ProfileModel model{};
    ~ModelHolder() { FreeIccWriterTables(&model); }
};

// Deep copies the runs take over; false when a copy fails.
bool copySets(const MeasurementSet* device, const MeasurementSet* measured, MeasurementSet& deviceCopy,
              MeasurementSet& measuredCopy, EngineCode& code)
{
    initMeasurementSet(&deviceCopy);
    initMeasurementSet(&measuredCopy);
    ResultCode rc = copyMeasurementSet(device, &deviceCopy);
    if (rc == resultSuccess)
        rc = copyMeasurementSet(measured, &measuredCopy);
    if (rc != resultSuccess) {
        freeMeasurementSet(&deviceCopy);
        freeMeasurementSet(&measuredCopy);
        code = engineCodeFromColour(rc);
        return false;
    }
    return true;
}

// Reads a profile file whole into a malloc'd buffer: 0 or -1 .. -7.
EngineCode readProfileBack(const std::string& path, uint8_t** outBuffer, uint32_t* outSize)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return kEngineFailed;
    EngineCode code = kEngineOk;
    long size = 0;
    if (std::fseek(f, 0, SEEK_END) != 0)
        code = kEngineSeekEndFailed;
    else if (!outSize)
        code = kEngineNoSizePointer;
    else if ((size = std::ftell(f)) <= 0 || size > long(UINT32_MAX))
        code = kEngineEmptyFile;
    if (code == kEngineOk) {
        *outSize = uint32_t(size);
        *outBuffer = static_cast<uint8_t*>(std::malloc(size_t(size)));
        if (!*outBuffer)
            code = kEngineNoResultMemory;
        else if (std::fseek(f, 0, SEEK_SET) != 0)
            code = kEngineSeekStartFailed;
        else if (std::fread(*outBuffer, 1, size_t(size), f) != size_t(size))
            code = kEngineReadFailed;
        if (code != kEngineOk) {
            std::free(*outBuffer);
            *outBuffer = nullptr;
        }
    }
    std::fclose(f);
    return code;
}

void setSampleUnset(MeasurementSample& s, int i)
{
    std::snprintf(s.name, sizeof s.name, "%d", i);
    s.sampleId = i;
    std::strcpy(s.control, "I");
    for (float& v : s.device)
        v = kUnsetValue;
    for (int c = 0; c < 3; ++c)
        s.XYZ[c] = kUnsetValue;
    s.Lab[0] = kUnsetValue;
    s.Lab[1] = s.Lab[2] = kUnsetChromatic;
    s.LCh[0] = s.LCh[1] = s.LCh[2] = kUnsetChromatic;
    s.dE2000 = kUnsetValue;
    s.spectrum.start = -1;
}

// The mean and maximum of a scanner run, measured on the profile it wrote;
// the run's own figures stay when the profile cannot be read back.
void reportWrittenFigures(const std::vector<uint8_t>& written, RunPatches& patches, int formula,
                          FitStatistics* fitStatistics)
{
    FitStatistics figures{};
    if (!fitStatistics
        || MeasureWrittenProfile(written.data(), written.size(), patches.device.get(), patches.reference.get(),
                                 formula, nullptr, &figures)
            != kEngineOk)
        return;
    fitStatistics->meanDeltaE = figures.meanDeltaE;
    fitStatistics->maxDeltaE = figures.maxDeltaE;
}

} // namespace

EngineCode RunProfileRequest(const ProfileRequest* request)
{
    if (!request)
        return kEngineFailed;
    return CreateProfileFromFiles(request->devicePath, request->measurementPath, request->profileName,
                                  request->creator, request->copyright, request->scanPrefs, request->options,
                                  request->fitStatistics, request->callbacks);
}

EngineCode CreateProfileFromFiles(const char* devicePath, const char* measurementPath, const char* profileName,
                                  uint32_t creator, const char* copyright, ScanPrefs* scanPrefs,
                                  ProfileOptions* options, FitStatistics* fitStatistics,
                                  const ProgressCallbacks* callbacks)
{
    OwnedSet device, measured;
    ResultCode rc = readMeasurementFile(devicePath, device.get());
    if (rc == resultSuccess)
        rc = readMeasurementFile(measurementPath, measured.get());
    if (rc != resultSuccess)
        return engineCodeFromColour(rc);
    // Device data are always treated as RGB.
    if (device->deviceSpace != sigRGB) {
        device->deviceSpace = sigRGB;
        device->deviceChannels = 3;
    }
    return CreateProfile(device.get(), measured.get(), profileName, creator, copyright, scanPrefs, options,
                         fitStatistics, callbacks);
}

EngineCode CreateProfile(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, const char* profileName,
                         uint32_t creator, const char* copyright, ScanPrefs* scanPrefs, ProfileOptions* options,
                         FitStatistics* fitStatistics, const ProgressCallbacks* callbacks)
{
    if (!deviceSet || !measuredSet || !options)
        return kEngineFailed;
    ModelHolder holder;
    ProfileModel& model = holder.model;
    model.version4 = options->iccVersion4 ? 1 : 0;
    float gammas[4] = {1, 1, 1, 1};

    MeasurementSet device, measured;
    EngineCode code = kEngineOk;
    if (!copySets(deviceSet, measuredSet, device, measured, code))
        return code;
    options->creator = creator;
    options->copyright = copyright;
    if (options->profileType == kProfileArtRepro && scanPrefs)
        scanPrefs->map_in_XYZ = scanPrefs->map_in_LAB = 0;

    if (isNeutralRGBSet(&device) && options->writeDcp)
        return CreateGrayProfile(&device, &measured, scanPrefs, &model, creator, copyright, profileName,
                                 options->cameraModel, true, fitStatistics);

    RunPatches patches;
    if (options->profileType == kProfileScanner && deviceSet->sampleCount >= kScannerLutMinimumSamples) {
        options->skipLutWriter = 0;
        options->connectionSpace = sigLab;
        if (scanPrefs)
            scanPrefs->map_white_maintain_hue = 0;
        code = CreateScanLutProfile(&device, &measured, &model, profileName, gammas, scanPrefs, options,
                                    fitStatistics, callbacks, &patches);
    } else {
        if (options->profileType == kProfileScanner)
            options->profileType = kProfileOtherC1;
        code = CreateScanPowProfile(&device, &measured, &model, profileName, gammas, scanPrefs, options,
                                    fitStatistics, callbacks, nullptr, nullptr);
    }
    if (code != kEngineOk || options->skipLutWriter)
        return code;
    const ScanPrefs* prefs = scanPrefs ? scanPrefs : &defaultScanPrefs;
    std::vector<uint8_t> written;
    code = prefs->poly_quality == 1
        ? WriteMatrixProfile(&model, profileName, creator, options, gammas, nullptr, nullptr, &written)
        : WriteLutProfile(&model, profileName, creator, options, gammas, &written);
    if (code == kEngineOk)
        reportWrittenFigures(written, patches, options->formula, fitStatistics);
    return code;
}

EngineCode CreateProfileInMemory(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                 uint8_t** outBuffer, uint32_t* outSize, const char* profileName,
                                 const char* copyright, ScanPrefs* scanPrefs, ProfileOptions* options,
                                 FitStatistics* fitStatistics, const ProgressCallbacks* callbacks)
{
    if (!outBuffer)
        return kEngineOk;
    *outBuffer = nullptr;
    if (!deviceSet || !measuredSet || !options)
        return kEngineFailed;
    ModelHolder holder;
    ProfileModel& model = holder.model;
    float gammas[4] = {1, 1, 1, 1};
    MeasurementSet device, measured;
    EngineCode code = kEngineOk;
    if (!copySets(deviceSet, measuredSet, device, measured, code))
        return code;

    if (isNeutralRGBSet(&device) && options->writeDcp) {
        // A file of this call only, removed once it is read back.
        const std::string path = runWorkingFilePath(*options, "QuickProfile", ".icc");
        code = CreateGrayProfile(&device, &measured, scanPrefs, &model, kMemoryCreator, copyright, path.c_str(),
                                 options->cameraModel, false, fitStatistics);
        if (code == kEngineOk)
            code = readProfileBack(path, outBuffer, outSize);
        std::remove(path.c_str());
        return code;
    }
    ScanPrefs* prefs = scanPrefs ? scanPrefs : &defaultScanPrefs;
    if (prefs->poly_quality == 1) {
        RunPatches patches;
        std::vector<uint8_t> written;
        code = CreateScanLutProfile(&device, &measured, &model, profileName, gammas, scanPrefs, options,
                                    fitStatistics, callbacks, &patches);
        if (code == kEngineOk)
            code = WriteMatrixProfile(&model, profileName, kMemoryCreator, options, gammas, outBuffer, outSize,
                                      &written);
        if (code == kEngineOk)
            reportWrittenFigures(written, patches, options->formula, fitStatistics);
        return code;
    }
    return CreateScanPowProfile(&device, &measured, &model, profileName, gammas, scanPrefs, options, fitStatistics,
                                callbacks, outBuffer, outSize);
}

void QuickProgressTrampoline(int32_t done, int32_t total)
{
    if (quickProgress)
        quickProgress(quickContext, done, total);
}

int32_t QuickAbortTrampoline()
{
    return quickAbort ? quickAbort() : 0;
}

EngineCode CreateQuickProfile(uint8_t** outBuffer, uint32_t* outSize, const char* profileName,
                              const char* copyright, int32_t patchCount, const uint8_t* skipFlags,
                              const char* controlCodes, const double* rgbValues, const double* xyzValues,
                              bool linear, float* outMeanDeltaE, float* outMaxDeltaE, void* context,
                              QuickProgressFunction progressFunction, QuickAbortFunction abortFunction,
                              const char* workFolder)
{
    if (patchCount <= 0 || !rgbValues || !xyzValues)
        return kEngineFailed;
    quickContext = context;
    quickProgress = progressFunction;
    quickAbort = abortFunction;
    const ProgressCallbacks callbacks = {QuickProgressTrampoline, QuickAbortTrampoline, 0, 10000, 10000};

    const char* name = profileName && profileName[0] ? profileName
                                                     : (linear ? "QuickProfile v4.icc" : "TavrelProfile.icc");
    OwnedSet device, measured;
    if (allocSamples(device.get(), patchCount) != resultSuccess
        || allocSamples(measured.get(), patchCount) != resultSuccess)
        return kEngineFailed;
    device->deviceSpace = sigRGB;
    device->deviceChannels = 3;
    measured->deviceSpace = sigLab;
    measured->deviceChannels = 3;
    for (int i = 0; i < patchCount; ++i) {
        MeasurementSample& d = device->samples[i];
        MeasurementSample& m = measured->samples[i];
        setSampleUnset(d, i);
        setSampleUnset(m, i);
        if (skipFlags && skipFlags[i])
            continue; // stays "I": the runs leave it out
        char control[4] = "N";
        if (controlCodes) {
            std::memcpy(control, controlCodes + 3 * i, 3);
            control[3] = '\0';
        }
        std::strcpy(d.control, control);
        std::strcpy(m.control, control);
        for (int c = 0; c < 3; ++c) {
            d.device[c] = m.device[c] = float(rgbValues[3 * i + c]);
            m.XYZ[c] = float(xyzValues[3 * i + c]);
        }
        xyzToLab(m.XYZ, m.Lab);
    }

    ScanPrefs prefs{};
    setQuickScanPrefs(prefs, linear);
    ProfileOptions options{};
    options.connectionSpace = sigXYZ;
    options.formula = 2;
    options.skipLutWriter = 1;
    options.workFolder = workFolder;
    options.copyright = copyright;

    FitStatistics stats{};
    const EngineCode code = CreateProfileInMemory(device.get(), measured.get(), outBuffer, outSize, name, copyright,
                                                  &prefs, &options, &stats, &callbacks);
    if (outMeanDeltaE)
        *outMeanDeltaE = stats.meanDeltaE;
    if (outMaxDeltaE)
        *outMaxDeltaE = stats.maxDeltaE;
    return code;
}
