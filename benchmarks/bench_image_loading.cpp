// Shot loading speed and memory: a 24 MP 16-bit RGB TIFF should load within
// 1.5 x the time libtiff alone needs to read it into memory; a raw load
// within the raw converter's own time plus 10 %; the peak memory of loading
// a 24 MP shot at most twice its pixel bytes (counter peak_per_pixel_byte).
#include "jobs/Image.h"
#include "jobs/ImageFileLoader.h"
#include "jobs/RawConverter.h"
#include "tests/jobs/ShotFixtures.h"

#include <QGuiApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <tiffio.h>
#include <utime.h>
#include <vector>

namespace {

constexpr uint32_t kWidth = 6000, kHeight = 4000; // 24 MP
constexpr double kPixelBytes = double(kWidth) * kHeight * 3 * 2;

void ensureApplication()
{
    // The display pixmaps need a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_image_loading";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& tiffShot()
{
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("shot24mp.tif"));
        shots::TiffSpec s;
        s.width = kWidth;
        s.height = kHeight;
        s.rowsPerStrip = 16;
        s.value = [](uint32_t x, uint32_t y, uint16_t c) { return double((x * 11 + y * 7 + c * 1000) & 0xFFFF); };
        return shots::writeTiff(p, s) ? p : QString();
    }();
    return path;
}

const QString& rawShot()
{
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("shot24mp.DNG"));
        return shots::writeCfaDng(p, 2000, 1000, kWidth, kHeight) ? p : QString();
    }();
    return path;
}

// A new modification time, so that the next load cannot reuse a conversion.
void touch(const QString& path, long seconds)
{
    utimbuf t{seconds, seconds};
    ::utime(QFile::encodeName(path).constData(), &t);
}

double maxRssBytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) * 1024.0;
}

} // namespace

// First, while the process is still small: how far one load raises the peak.
static void BM_PeakMemoryLoadingTiff(benchmark::State& state)
{
    ensureApplication();
    if (tiffShot().isEmpty()) {
        state.SkipWithError("no TIFF written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const double before = maxRssBytes();
        Image image;
        if (loadImageFile(image, tiffShot(), false) != kLoadDone || !image.buildPixmaps())
            state.SkipWithError("load failed");
        peak = std::max(peak, maxRssBytes() - before);
    }
    state.counters["peak_per_pixel_byte"] = peak / kPixelBytes;
}
BENCHMARK(BM_PeakMemoryLoadingTiff)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_LibtiffReadsTiff(benchmark::State& state)
{
    if (tiffShot().isEmpty()) {
        state.SkipWithError("no TIFF written");
        return;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(kPixelBytes));
    for (auto _ : state) {
        TIFF* t = TIFFOpen(QFile::encodeName(tiffShot()).constData(), "rm");
        tmsize_t at = 0;
        for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s)
            at += TIFFReadEncodedStrip(t, s, pixels.data() + at, tmsize_t(pixels.size()) - at);
        TIFFClose(t);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibtiffReadsTiff)->Unit(benchmark::kMillisecond);

static void BM_LoadImageFileTiff(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state) {
        Image image;
        if (loadImageFile(image, tiffShot(), false) != kLoadDone)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadImageFileTiff)->Unit(benchmark::kMillisecond);

static void BM_RawConverterAlone(benchmark::State& state)
{
    ensureApplication();
    const QString program = rawConverterProgram();
    if (program.isEmpty() || rawShot().isEmpty()) {
        state.SkipWithError("dcraw_emu or the DNG missing");
        return;
    }
    const QString copy = folder().filePath(QStringLiteral("direct.DNG"));
    QFile::remove(copy);
    QFile::copy(rawShot(), copy);
    for (auto _ : state) {
        QProcess p;
        p.start(program, rawConverterArguments(copy));
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            state.SkipWithError("dcraw_emu failed");
    }
}
BENCHMARK(BM_RawConverterAlone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Copy, conversion and reading of the converted TIFF, every time afresh.
static void BM_LoadImageFileRaw(benchmark::State& state)
{
    ensureApplication();
    if (rawConverterProgram().isEmpty() || rawShot().isEmpty()) {
        state.SkipWithError("dcraw_emu or the DNG missing");
        return;
    }
    static long stamp = 1000000; // a new time for every load, across repetitions too
    for (auto _ : state) {
        state.PauseTiming();
        touch(rawShot(), ++stamp);
        state.ResumeTiming();
        Image image;
        if (loadImageFile(image, rawShot(), false) != kLoadDone)
            state.SkipWithError("raw load failed");
    }
}
BENCHMARK(BM_LoadImageFileRaw)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
