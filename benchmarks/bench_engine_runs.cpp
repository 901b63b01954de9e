// The live preview builds a quick profile on every repaint of the chart view
// (target: 140 patches within 30 ms); a camera run of 140 patches should end
// within 3 s. The chart's values carry per-channel gammas, as a JPEG's or
// TIFF's do: the ICC run finds and undoes them first.
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "tests/engine/SyntheticChart.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

static void BM_CreateQuickProfile(benchmark::State& state)
{
    const SyntheticChart chart = makeSyntheticChart(int(state.range(0)));
    for (auto _ : state) {
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        float mean = 0, max = 0;
        const EngineCode code = CreateQuickProfile(&buffer, &size, "QuickProfile", "Copyright", chart.count(), nullptr,
                                                   nullptr, chart.rgb.data(), chart.xyz.data(), true, &mean, &max,
                                                   nullptr, nullptr, nullptr, nullptr);
        if (code != kEngineOk)
            state.SkipWithError("quick profile failed");
        std::free(buffer);
    }
}
BENCHMARK(BM_CreateQuickProfile)->Arg(24)->Arg(140)->Unit(benchmark::kMillisecond);

// Default settings: profile type 0, the records of a profiling run.
static void BM_RunProfileRequestCamera(benchmark::State& state)
{
    char folder[] = "/tmp/bench_engine_runs-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string base = folder;
    const std::string pix = base + "/chart.pix", cie = base + "/chart.cie", profile = base + (state.range(0) ? "/camera.dcp" : "/camera.icc");
    if (!writeChartFiles(makeSyntheticChart(140), pix, cie)) {
        state.SkipWithError("chart files not written");
        return;
    }
    for (auto _ : state) {
        ScanPrefs prefs{};
        setRunScanPrefs(prefs);
        ProfileOptions options{};
        options.profileType = kProfileArtRepro;
        options.writeDcp = uint8_t(state.range(0));
        options.cameraModel = "Test Camera";
        options.formula = 2;
        options.connectionSpace = sigLab;
        options.skipLutWriter = 1;
        options.workFolder = folder;
        FitStatistics stats{};
        const ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, profile.c_str(), 0, "Copyright",
                                     &prefs, &options, &stats, nullptr};
        if (RunProfileRequest(&request) != kEngineOk)
            state.SkipWithError("camera run failed");
    }
    std::remove(pix.c_str());
    std::remove(cie.c_str());
    std::remove(profile.c_str());
    rmdir(folder);
}
// Argument 0: ICC profile, 1: DCP.
BENCHMARK(BM_RunProfileRequestCamera)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
