// How good the written profiles are, as a user of the file sees them, beside
// Argyll's colprof on the same data: a simulated shot of the ColorChecker SG
// (140 patches, a real camera's sensitivities under D50) profiled by each of
// the engine's runs, from its linear values (as a raw file holds them) and
// from its values encoded as a JPEG or TIFF holds them (gamma 2.2, 1.8, sRGB,
// Adobe RGB), at every polynomial quality; every profile judged by lcms2
// alone (absolute intent, one exposure factor, CIEDE2000 against the
// reference). Each row's time is the run's; its counters are the figures:
//   mean, max        over all 140 patches
//   dark, darkMax    over the patches whose every channel lies under 1/16 of full scale
//   others           mean over the rest
//   whiteL           L* of device white (relative), E1 asks 100 within 0.1
//   runMean, runMax  what the run itself reported (FitStatistics)
//
// BM_ShotFamily: the ColorChecker 24 shots users bring (tests/engine/
// ShotFamily.h: linear, gammas, sRGB, two flat log-like curves, low
// contrast, warm and cool light, a phone's curve; three draws of the
// camera's matrices each, and the flat log-like shot users met), the camera
// ICC profile of each patch set beside colprof -as on the same patches, as a
// reader sees them (lcms2, relative colorimetric, CIEDE2000 against the
// reference): mean, max and black (the black patch's difference) of each,
// and fall, the largest drop of L* the profile reads along the neutral ramp
// and the six rays from device black to the primaries and secondaries,
// device level by level.
//
// Targets: the camera ICC profile within mean 0.8 / max 3.4 (a plain 3 x 3
// matrix), from encoded values at least as good as the scanner's matrix on
// the same values, aiming at colprof's figures; every lookup-table quality
// within the matrix floor, none above the default worse than it by a tenth;
// the 140-patch camera run within 3 s.
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "tests/engine/CameraSimChart.h"
#include "tests/engine/ShotFamily.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cctype>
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

void report(benchmark::State& state, const std::vector<uint8_t>& profile, const SyntheticChart& judged,
            const FitStatistics* stats)
{
    const camsim::Judgement j = camsim::judgeProfile(profile, judged);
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

// One run of the engine on the chart files, writing the profile `icc`.
bool runProfile(const std::string& folder, const std::string& pix, const std::string& cie, const std::string& icc,
                int profileType, int quality, FitStatistics& stats)
{
    ScanPrefs prefs{};
    setRunScanPrefs(prefs);
    ProfileOptions options{};
    options.profileType = profileType;
    prefs.poly_quality = quality;
    options.cameraModel = "Simulated Camera";
    options.formula = 2;
    options.connectionSpace = sigLab;
    options.skipLutWriter = 1;
    options.workFolder = folder.c_str();
    const ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, icc.c_str(), 0, "Copyright",
                                 &prefs, &options, &stats, nullptr};
    return RunProfileRequest(&request) == kEngineOk;
}

// The chart's patches as colprof reads them (device values in percent, XYZ).
void writeTi3(const std::string& path, const char* descriptor, const SyntheticChart& chart)
{
    std::ofstream ti3(path);
    ti3 << "CTI3\n\nDESCRIPTOR \"" << descriptor << "\"\nORIGINATOR \"bench_profile_accuracy\"\n"
        << "DEVICE_CLASS \"INPUT\"\nCOLOR_REP \"XYZ_RGB\"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS "
        << chart.count() << "\nBEGIN_DATA\n";
    char line[256];
    for (int i = 0; i < chart.count(); ++i) {
        const double* rgb = &chart.rgb[size_t(3 * i)];
        const double* xyz = &chart.xyz[size_t(3 * i)];
        std::snprintf(line, sizeof line, "%s %.6f %.6f %.6f %.6f %.6f %.6f\n", chart.names[size_t(i)].c_str(),
                      rgb[0] / 2.55, rgb[1] / 2.55, rgb[2] / 2.55, xyz[0], xyz[1], xyz[2]);
        ti3 << line;
    }
    ti3 << "END_DATA\n";
}

enum class Run { CameraArtRepro, CameraPhotography, ScannerLut, ScannerMatrix };

// One profile of the chart as the engine's files carry it, judged on `judged`.
void profileAndJudge(benchmark::State& state, Run run, const SyntheticChart& fitted, const SyntheticChart& judged,
                     int quality)
{
    const std::string folder = workFolder();
    const std::string pix = folder + "/chart.pix", cie = folder + "/chart.cie", icc = folder + "/profile.icc";
    if (!writeChartFiles(fitted, pix, cie)) {
        state.SkipWithError("chart files not written");
        return;
    }
    FitStatistics stats{};
    for (auto _ : state) {
        const int profileType = run == Run::CameraArtRepro ? kProfileArtRepro
            : run == Run::CameraPhotography                ? kProfilePhotography
                                                           : kProfileScanner;
        if (!runProfile(folder, pix, cie, icc, profileType, run == Run::ScannerMatrix ? 1 : quality, stats))
            state.SkipWithError("run failed");
    }
    report(state, readFile(icc), judged, &fitted == &judged ? &stats : nullptr);
    std::remove(icc.c_str());
}

// Arguments: the run, the encoding of the device values (camsim::Encoding)
// and the polynomial quality (5 is the default).
void BM_Profile(benchmark::State& state)
{
    if (chart().count() != 140) {
        state.SkipWithError("camera-sim data missing");
        return;
    }
    const SyntheticChart shot = camsim::encodedChart(chart(), camsim::Encoding(state.range(1)));
    profileAndJudge(state, Run(state.range(0)), shot, shot, int(state.range(2)));
}
void profileArguments(benchmark::internal::Benchmark* b)
{
    for (const Run run : {Run::CameraArtRepro, Run::CameraPhotography, Run::ScannerLut, Run::ScannerMatrix})
        for (int encoding = int(camsim::Encoding::Linear); encoding <= int(camsim::Encoding::AdobeRgb); ++encoding)
            b->Args({int(run), encoding, 5});
    for (int quality = 2; quality <= 9; ++quality)
        if (quality != 5)
            b->Args({int(Run::ScannerLut), int(camsim::Encoding::Linear), quality});
}
BENCHMARK(BM_Profile)
    ->ArgNames({"run", "encoding", "quality"})
    ->Apply(profileArguments)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Colours the fit has not seen: the profile of the ColorChecker 24, judged on
// the SG shot at the same exposure. Arguments: the run and the encoding.
void BM_UnseenColours(benchmark::State& state)
{
    static const SyntheticChart cc24 =
        camsim::loadCameraSimChart(OMBREL_SHARED_DATA_DIR "/camera-sim", camsim::Chart::CC24);
    if (chart().count() != 140 || cc24.count() != 24) {
        state.SkipWithError("camera-sim data missing");
        return;
    }
    const camsim::Encoding encoding = camsim::Encoding(state.range(1));
    profileAndJudge(state, Run(state.range(0)), camsim::encodedChart(cc24, encoding),
                    camsim::encodedChart(chart(), encoding), 5);
}
BENCHMARK(BM_UnseenColours)
    ->ArgNames({"run", "encoding"})
    ->ArgsProduct({{int(Run::CameraArtRepro), int(Run::CameraPhotography)}, benchmark::CreateDenseRange(0, 4, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Higher polynomial qualities where the chart holds their terms: the SG with
// 160 mixtures of its patches (300 patches), fit and judged on itself.
// Argument: the quality.
void BM_LargerChart(benchmark::State& state)
{
    if (chart().count() != 140) {
        state.SkipWithError("camera-sim data missing");
        return;
    }
    static const SyntheticChart larger = camsim::mixedChart(chart(), 160);
    profileAndJudge(state, Run::ScannerLut, larger, larger, int(state.range(0)));
}
BENCHMARK(BM_LargerChart)->ArgName("quality")->DenseRange(5, 8)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    report(state, profile, chart(), &stats);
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
    writeTi3(base + ".ti3", "simulated shot", chart());
    for (auto _ : state) {
        const std::string command = "colprof -ax -bn -O " + base + ".icc " + base + " > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("colprof failed or is missing (Debian package argyll)");
    }
    report(state, readFile(base + ".icc"), chart(), nullptr);
}
BENCHMARK(BM_Colprof)->Iterations(1)->Unit(benchmark::kMillisecond);

// A reader's figures of a profile on a shot's patches: relative
// colorimetric, CIEDE2000 against the reference.
struct ReaderFigures {
    bool opened = false;
    double mean = 0, max = 0, black = 0, fall = 0;

    // The figures as the row's counters, their names after `prefix`
    // ("mean", or "colprofMean" after "colprof").
    void count(benchmark::State& state, const std::string& prefix) const
    {
        const std::pair<const char*, double> figures[] = {{"mean", mean}, {"max", max}, {"black", black}, {"fall", fall}};
        for (const auto& [name, value] : figures) {
            std::string key = prefix.empty() ? name : prefix + name;
            if (!prefix.empty())
                key[prefix.size()] = char(std::toupper(key[prefix.size()]));
            state.counters[key] = value;
        }
    }
};

ReaderFigures readerFigures(const std::vector<uint8_t>& bytes, const shotfamily::Shot& shot)
{
    ReaderFigures f;
    cmsHPROFILE profile = bytes.empty() ? nullptr : cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM reader = profile ? cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                        INTENT_RELATIVE_COLORIMETRIC, 0)
                                   : nullptr;
    if (reader) {
        f.opened = true;
        double darkest = 1e9;
        for (size_t i = 0; i < shot.device.size(); ++i) {
            const double in[3] = {shot.device[i][0] / 255.0, shot.device[i][1] / 255.0, shot.device[i][2] / 255.0};
            cmsCIELab got;
            cmsDoTransform(reader, in, &got, 1);
            const cmsCIELab ref{shot.lab[i][0], shot.lab[i][1], shot.lab[i][2]};
            const double dE = cmsCIE2000DeltaE(&got, &ref, 1, 1, 1);
            f.mean += dE / double(shot.device.size());
            f.max = std::max(f.max, dE);
            if (ref.L < darkest) {
                darkest = ref.L;
                f.black = dE;
            }
        }
        static const int kRays[7][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
        for (const auto& ray : kRays) {
            double highest = -1e9;
            for (int level = 0; level < 256; ++level) {
                const double in[3] = {ray[0] * level / 255.0, ray[1] * level / 255.0, ray[2] * level / 255.0};
                cmsCIELab got;
                cmsDoTransform(reader, in, &got, 1);
                highest = std::max(highest, got.L);
                f.fall = std::max(f.fall, highest - got.L);
            }
        }
        cmsDeleteTransform(reader);
    }
    if (profile)
        cmsCloseProfile(profile);
    cmsCloseProfile(lab);
    return f;
}

// Argument 0: the family's encoding (past the last, the flat log-like shot
// users met); argument 1: the draw.
void BM_ShotFamily(benchmark::State& state)
{
    const auto& encodings = shotfamily::encodings();
    const size_t which = size_t(state.range(0));
    shotfamily::Shot shot;
    if (which < encodings.size()) {
        shot = shotfamily::makeShot(encodings[which], uint32_t(state.range(1)));
    } else {
        shot = shotfamily::makeShot(encodings.front(), 1);
        shot.name = "squeezed-log";
        shot.device = shotfamily::squeezedLogShot();
    }
    if (shot.device.size() != 24) {
        state.SkipWithError("the chart's reference (Debian package argyll) is missing");
        return;
    }
    SyntheticChart chart = makeSyntheticChart(24);
    for (size_t i = 0; i < 24; ++i)
        for (size_t c = 0; c < 3; ++c) {
            chart.rgb[3 * i + c] = shot.device[i][c];
            chart.xyz[3 * i + c] = shot.xyz[i][c];
            chart.lab[3 * i + c] = shot.lab[i][c];
        }
    const std::string folder = workFolder();
    const std::string pix = folder + "/family.pix", cie = folder + "/family.cie", icc = folder + "/family.icc";
    if (!writeChartFiles(chart, pix, cie)) {
        state.SkipWithError("chart files not written");
        return;
    }
    for (auto _ : state) {
        FitStatistics stats{};
        if (!runProfile(folder, pix, cie, icc, kProfileArtRepro, 5, stats))
            state.SkipWithError("run failed");
    }
    const ReaderFigures ours = readerFigures(readFile(icc), shot);
    std::remove(icc.c_str());
    if (!ours.opened) {
        state.SkipWithError("lcms2 refused the profile");
        return;
    }
    ours.count(state, "");
    // colprof -as on the same patches.
    const std::string base = folder + "/family-colprof";
    writeTi3(base + ".ti3", "shot family", chart);
    std::remove((base + ".icc").c_str());
    const std::string command = "colprof -as -bn -O " + base + ".icc " + base + " > /dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
        readerFigures(readFile(base + ".icc"), shot).count(state, "colprof");
    }
    state.SetLabel(shot.name);
}
void familyArguments(benchmark::internal::Benchmark* b)
{
    const int64_t count = int64_t(shotfamily::encodings().size());
    for (int64_t encoding = 0; encoding < count; ++encoding)
        for (int64_t draw = 1; draw <= 3; ++draw)
            b->Args({encoding, draw});
    b->Args({count, 1});
}
BENCHMARK(BM_ShotFamily)
    ->ArgNames({"encoding", "draw"})
    ->Apply(familyArguments)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
