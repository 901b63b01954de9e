#include "jobs/MakeProfile.h"

#include "app/k4_Application.h"
#include "app/k4_Settings.h"
#include "colour/IccSignature.h"
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "jobs/ProfilingJob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kCreatorSignature = iccSignature("tSRO");

} // namespace

SpectralData decimatedIlluminant(const Spectrum& spectrum)
{
    SpectralData data{};
    const uint32_t samples = spectrum.count();
    uint32_t factor = 1;
    while ((samples - 1) / factor + 1 > uint32_t(kSpectralValueCount))
        factor = factor == 1 ? 5 : factor * 2;
    const uint32_t count = (samples - 1) / factor + 1;
    data.start = spectrum.startNm();
    data.step = spectrum.stepNm() * int32_t(factor);
    data.end = data.start + data.step * int32_t(count - 1);
    for (uint32_t i = 0; i < count; ++i)
        data.values[i] = double(spectrum.sample(std::min(i * factor, samples - 1)));
    return data;
}

EngineTransferCurves::EngineTransferCurves(const TransferFunction& function)
{
    const int channels = function.channelCount();
    const int length = function.length();
    if (length <= 0 || (channels != 1 && channels != 3))
        return;
    for (int c = 0; c < channels; ++c) {
        const ushort* curve = function.curve(c);
        curves_[size_t(c)].assign(curve, curve + length);
        pointers_[size_t(c)] = curves_[size_t(c)].data();
    }
    record_.channels = channels;
    record_.entries = length;
    record_.curves = pointers_.data();
}

void fillProfileOptions(const ProfilingJob& job, const TransferCurves& curves, ProfileOptions& options)
{
    std::memset(&options, 0, sizeof options);
    options.transparentMedia = job.transmissive ? 1 : 0;
    options.negativeMedia = job.negative ? 1 : 0;
    // A run of this program always writes the profile itself.
    options.matrixVariant = 0;
    options.skipLutWriter = 1;
    if (job.illuminantSpectrum && job.illuminantSpectrum->count() > 0)
        options.illuminantSpectrum = decimatedIlluminant(*job.illuminantSpectrum);
    options.illuminantMode = job.settings.illuminantMode;
    options.observer = job.settings.observer;
    options.profileType = job.settings.profileType;
    options.grayWeight = job.settings.grayWeight;
    options.settingsValue = job.settings.settingsValue;
    options.exposureOffset = job.settings.exposureOffset;
    options.autoExposure = job.settings.autoExposure;
    options.connectionSpace = job.xyzConnection || job.dcp ? sigXYZ : sigLab;
    options.writeDcp = job.dcp ? 1 : 0;
    options.withP1mx = job.withP1mx ? 1 : 0;
    // Read on the profiling thread; the store serialises its readers.
    options.iccVersion4 = k4_Settings::instance()->getICCVersion() == 1 ? 1 : 0;
    options.formula = job.colourDifference < 0 ? 2 : job.colourDifference;
    options.cameraModel = job.cameraModel.constData();
    options.transferCurves = curves;
    options.targets = const_cast<TargetTable*>(job.targets.get());
    options.workFolder = job.workFolder.isEmpty() ? nullptr : job.workFolder.constData();
    options.exifText = job.exifText.constData();
    options.woflText = job.jobText.constData();
}

void fillScanPrefs(const ProfilingJob& job, ScanPrefs& prefs)
{
    setRunScanPrefs(prefs, job.maintainOriginalGray, job.addWhiteAnchors);
}

EngineCode makeProfile(const ProfilingJob& job, void (*progress)(int32_t, int32_t), int32_t (*abort)(),
                       FitStatistics* statistics)
{
    std::fprintf(stderr, "Profile name in makeProfile %s\n", job.profilePath.constData());

    // The 'cprt' text holds at most 255 bytes, cut between characters.
    QByteArray copyright = job.copyright.isEmpty() ? k4_Application::getCopyrightText().toUtf8() : job.copyright;
    if (copyright.size() > kEngineTextSize - 1) {
        int n = kEngineTextSize - 1;
        while (n > 0 && (uchar(copyright.at(n)) & 0xC0) == 0x80)
            --n;
        copyright.truncate(n);
    }

    const EngineTransferCurves curves(job.transferFunction);
    ProfileOptions options;
    fillProfileOptions(job, curves.record(), options);
    ScanPrefs prefs;
    fillScanPrefs(job, prefs);
    ProgressCallbacks callbacks{progress, abort, 0, 100, 100};
    FitStatistics fit{};
    const ProfileRequest request{job.devicePath.constData(), job.measurementPath.constData(), nullptr,
                                 job.profilePath.constData(), kCreatorSignature, copyright.constData(), &prefs,
                                 &options, &fit, &callbacks};
    const EngineCode code = RunProfileRequest(&request);
    if (statistics)
        *statistics = fit;
    return code;
}
