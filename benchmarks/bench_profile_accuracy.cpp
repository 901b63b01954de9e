// How good the written profiles are, as a user of the file sees them, beside
// Argyll's colprof on the same data: a simulated shot of the ColorChecker SG
// (140 patches, a real camera's sensitivities under D50) profiled by each of
// the engine's runs, every profile judged by lcms2 alone (absolute intent, one
// exposure factor, CIEDE2000 against the reference). Each row's time is the
// run's; its counters are the figures:
//   mean, max        over all 140 patches
//   dark, darkMax    over the patches whose every channel lies under 1/16 of full scale
//   others           mean over the rest
//   whiteL           L* of device white (relative), E1 asks 100 within 0.1
//   runMean, runMax  what the run itself reported (FitStatistics)
// Targets: the camera ICC profile within mean 0.8 / max 3.4 (a plain 3 x 3
// matrix) aiming at colprof's figures; the 140-patch camera run within 3 s.
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "tests/engine/CameraSimChart.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const SyntheticChart& chart()
{
    static const SyntheticChart c = camsim::loadCameraSimChart(OMBREL_SHARED_DATA_DIR "/camera-sim");
    return c;
}

std::string workFolder()
{
    static std::string folder = [] {
        char name[] = "/tmp/bench_profile_accuracy-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return folder;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void report(benchmark::State& state, const std::vector<uint8_t>& profile, const FitStatistics* stats)
{
    const camsim::Judgement j = camsim::judgeProfile(profile, chart());
    if (!j.opened) {
        state.SkipWithError("lcms2 refused the profile");
        return;
    }
    state.counters["mean"] = j.mean;
    state.counters["max"] = j.max;
    state.counters["dark"] = j.darkMean;
    state.counters["darkMax"] = j.darkMax;
    state.counters["others"] = j.otherMean;
    state.counters["whiteL"] = j.whiteL;
    if (stats) {
        state.counters["runMean"] = stats->meanDeltaE;
        state.counters["runMax"] = stats->maxDeltaE;
    }
}

enum class Run { CameraArtRepro, CameraPhotography, ScannerLut, ScannerMatrix };

void BM_Profile(benchmark::State& state)
{
    const Run run = Run(state.range(0));
    if (chart().count() != 140) {
        state.SkipWithError("camera-sim data missing");
        return;
    }
    const std::string folder = workFolder();
    const std::string pix = folder + "/chart.pix", cie = folder + "/chart.cie", icc = folder + "/profile.icc";
    if (!writeChartFiles(chart(), pix, cie)) {
        state.SkipWithError("chart files not written");
        return;
    }
    FitStatistics stats{};
    for (auto _ : state) {
        ScanPrefs prefs{};
        setRunScanPrefs(prefs);
        ProfileOptions options{};
        options.profileType = run == Run::CameraArtRepro ? kProfileArtRepro
            : run == Run::CameraPhotography               ? kProfilePhotography
                                                          : kProfileScanner;
        if (run == Run::ScannerMatrix)
            prefs.poly_quality = 1;
        options.cameraModel = "Simulated Camera";
        options.formula = 2;
        options.connectionSpace = sigLab;
        options.skipLutWriter = 1;
        options.workFolder = folder.c_str();
        const ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, icc.c_str(), 0, "Copyright",
                                     &prefs, &options, &stats, nullptr};
        if (RunProfileRequest(&request) != kEngineOk)
            state.SkipWithError("run failed");
    }
    report(state, readFile(icc), &stats);
    std::remove(icc.c_str());
}
BENCHMARK(BM_Profile)
    ->ArgName("run")
    ->Arg(int(Run::CameraArtRepro))
    ->Arg(int(Run::CameraPhotography))
    ->Arg(int(Run::ScannerLut))
    ->Arg(int(Run::ScannerMatrix))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The live preview's profile (argument 1: linear, as the chart view asks).
void BM_QuickProfile(benchmark::State& state)
{
    if (chart().count() != 140) {
        state.SkipWithError("camera-sim data missing");
        return;
    }
    std::vector<uint8_t> profile;
    FitStatistics stats{};
    for (auto _ : state) {
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        const std::string folder = workFolder();
        if (CreateQuickProfile(&buffer, &size, "QuickProfile", "Copyright", chart().count(), nullptr, nullptr,
                               chart().rgb.data(), chart().xyz.data(), state.range(0) != 0, &stats.meanDeltaE,
                               &stats.maxDeltaE, nullptr, nullptr, nullptr, folder.c_str())
            != kEngineOk)
            state.SkipWithError("quick profile failed");
        profile.assign(buffer, buffer + (buffer ? size : 0));
        std::free(buffer);
    }
    report(state, profile, &stats);
}
BENCHMARK(BM_QuickProfile)->ArgName("linear")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argyll's colprof on the same patches: -ax (XYZ lookup table; -bn: an input
// profile needs no B2A table), the aim.
void BM_Colprof(benchmark::State& state)
{
    if (chart().count() != 140) {
        state.SkipWithError("camera-sim data missing");
        return;
    }
    const std::string base = workFolder() + "/colprof";
    {
        std::ofstream ti3(base + ".ti3");
        ti3 << "CTI3\n\nDESCRIPTOR \"simulated shot\"\nORIGINATOR \"bench_profile_accuracy\"\n"
               "DEVICE_CLASS \"INPUT\"\nCOLOR_REP \"XYZ_RGB\"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
               "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS "
            << chart().count() << "\nBEGIN_DATA\n";
        char line[256];
        for (int i = 0; i < chart().count(); ++i) {
            const double* rgb = &chart().rgb[size_t(3 * i)];
            const double* xyz = &chart().xyz[size_t(3 * i)];
            std::snprintf(line, sizeof line, "%s %.6f %.6f %.6f %.6f %.6f %.6f\n", chart().names[size_t(i)].c_str(),
                          rgb[0] / 2.55, rgb[1] / 2.55, rgb[2] / 2.55, xyz[0], xyz[1], xyz[2]);
            ti3 << line;
        }
        ti3 << "END_DATA\n";
    }
    for (auto _ : state) {
        const std::string command = "colprof -ax -bn -O " + base + ".icc " + base + " > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("colprof failed or is missing (Debian package argyll)");
    }
    report(state, readFile(base + ".icc"), nullptr);
}
BENCHMARK(BM_Colprof)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
