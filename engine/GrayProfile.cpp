#include "engine/ProfileEntries.h"

#include "colour/AtomicFile.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/SetAnalyses.h"
#include "colour/ToneCurve.h"
#include "engine/CameraRun.h"
#include "engine/DcpWriter.h"
#include "engine/ProfileOutputFile.h"
#include "engine/RunSupport.h"
#include "engine/ScanPrefs.h"
#include "engine/TemplateIccWriters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kGrayCurveEntries = 256;

struct ToneCurvePair {
    ToneCurve curve{};
    ToneCurve inverse{};
    ~ToneCurvePair()
    {
        freeToneCurve(&curve);
        freeToneCurve(&inverse);
    }
};

bool controlStarts(const MeasurementSample& s, const char* prefix)
{
    return std::strncmp(s.control, prefix, std::strlen(prefix)) == 0;
}

// Mean, max and spread of |curve(R) / 2.55 - L*| over the patches in use, and
// mean and max over the gray-balance patches.
void grayStatistics(const MeasurementSet& device, const MeasurementSet& measured, const ToneCurve& curve,
                    FitStatistics& stats)
{
    stats.maxDeltaE = stats.meanGrayBalance = stats.maxGrayBalance = 0.0f;
    double sum = 0, sumSquares = 0, graySum = 0;
    int n = 0, grayCount = 0;
    for (int i = 0; i < device.sampleCount && i < measured.sampleCount; ++i) {
        const MeasurementSample& s = device.samples[i];
        if (controlStarts(s, "I"))
            continue;
        float lab[3];
        if (getSampleLab(&measured, i, lab) != resultSuccess)
            continue;
        const double d = std::fabs(lookupToneCurve(&curve, s.device[0]) / 2.55 - lab[0]);
        sum += d;
        sumSquares += d * d;
        stats.maxDeltaE = std::max(stats.maxDeltaE, float(d));
        ++n;
        if (controlStarts(s, "GB")) {
            graySum += d;
            stats.maxGrayBalance = std::max(stats.maxGrayBalance, float(d));
            ++grayCount;
        }
    }
    if (n > 0) {
        stats.meanDeltaE = float(sum / n);
        // One patch has no spread.
        const double variance = n > 1 ? (n * sumSquares - sum * sum) / (double(n - 1) * n) : 0.0;
        stats.stdDeltaE = float(std::sqrt(std::max(0.0, variance)));
    }
    if (grayCount > 0)
        stats.meanGrayBalance = float(graySum / grayCount);
}

EngineCode writeGrayDcp(const ToneCurve& curve, const char* profileName, const char* cameraModel,
                        const char* copyright)
{
    std::unique_ptr<uint8_t, decltype(&std::free)> block(static_cast<uint8_t*>(std::calloc(kGrayDcpImageSize, 1)),
                                                         &std::free);
    if (!block)
        return kEngineOutOfMemory;
    std::string name = profileBaseName(profileName);
    if (name.find(".dcp") != std::string::npos)
        name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    float values[kGrayCurveEntries];
    for (int i = 0; i < kGrayCurveEntries; ++i)
        values[i] = curve.table16[i] / 255.0f;
    size_t length = 0;
    const std::string model = dcpCameraModelName(cameraModel);
    const EngineCode code = BuildGrayDcp(block.get(), kGrayDcpImageSize, &length, model.c_str(), name.c_str(),
                                         copyright, values, kGrayCurveEntries);
    if (code != kEngineOk)
        return code;
    // Replaced whole or not at all.
    return writeFileAtomically(profileName ? profileName : "", block.get(), length) ? kEngineOk
                                                                                   : kEngineDcpOpenFailed;
}

EngineCode writeGrayIcc(ProfileModel& model, const ToneCurve& curve, const ScanPrefs& prefs,
                        const char* profileName, const char* copyright)
{
    model.deviceSpace = iccSignature("GRAY");
    model.connectionSpace = sigLab;
    model.profileClass = iccSignature("scnr");
    model.a2b0IsMab = model.a2b1IsMab = model.a2b0AllocGrid = model.a2b1IsLut = 0;
    std::memset(model.extraLutFlags, 0, sizeof model.extraLutFlags);
    for (int c = 0; c < 3; ++c) {
        model.mediaWhite[c] = prefs.whiteXYZ[c] / 100.0f;
        model.mediaBlack[c] = prefs.blackXYZ[c] / 100.0f;
    }
    for (int c = 0; c < 3; ++c) {
        std::free(model.toneCurves[c]);
        model.toneCurves[c] = nullptr;
        model.toneCurveCount[c] = 0;
    }
    model.toneCurves[0] = static_cast<uint16_t*>(std::malloc(kGrayCurveEntries * sizeof(uint16_t)));
    if (!model.toneCurves[0])
        return kEngineOutOfMemory;
    std::memcpy(model.toneCurves[0], curve.table16, kGrayCurveEntries * sizeof(uint16_t));
    model.toneCurveCount[0] = kGrayCurveEntries;
    setModelDescription(model, profileName, ".icc");

    ProfileOutputFile file;
    if (OpenProfileFile(file, profileName, true, kProfileFolderSystem) != 0)
        return kEngineProfileFileError;
    const EngineCode code = WriteGrayIccProfile(file, model, copyright);
    if (code != kEngineOk)
        return code;
    return file.close() ? kEngineOk : kEngineProfileFileError;
}

} // namespace

EngineCode CreateGrayProfile(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ScanPrefs* scanPrefs,
                             ProfileModel* model, uint32_t /*creator*/, const char* copyright,
                             const char* profileName, const char* cameraModel, bool asDcp,
                             FitStatistics* fitStatistics)
{
    OwnedSet device(deviceSet), measured(measuredSet), gray, neutral;
    ScanPrefs* prefs = effectiveScanPrefs(scanPrefs, ScanPrefsRun::Gray);

    ToneCurvePair curves;
    ResultCode rc = resultSuccess;
    initDefaultToneCurve(&curves.curve, kGrayCurveEntries, &rc);
    if (rc == resultSuccess)
        initDefaultToneCurve(&curves.inverse, kGrayCurveEntries, &rc);
    if (rc == resultSuccess)
        rc = mapWhiteAndBlack(deviceSet, measuredSet, prefs);
    if (rc == resultSuccess)
        rc = extractGrayAxis(deviceSet, measuredSet, gray.get(), true);
    if (rc == resultSuccess) {
        if (gray->sampleCount > 0) {
            rc = grayToneCurve(gray.get(), &curves.curve, &curves.inverse, true);
        } else {
            rc = extractNeutralPatches(deviceSet, measuredSet, neutral.get(), 2.0f);
            if (rc == resultSuccess)
                rc = linReg(neutral.get(), &curves.curve, &curves.inverse);
        }
    }
    if (rc != resultSuccess)
        return engineCodeFromColour(rc);

    FitStatistics stats{};
    if (fitStatistics)
        stats = *fitStatistics;
    grayStatistics(*deviceSet, *measuredSet, curves.curve, stats);
    if (fitStatistics)
        *fitStatistics = stats;

    if (asDcp)
        return writeGrayDcp(curves.curve, profileName, cameraModel, copyright);
    return writeGrayIcc(*model, curves.curve, *prefs, profileName, copyright);
}
