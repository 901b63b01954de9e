// Writes fuzz seeds with the program's own writers, into <folder>/<target>/:
// measurement and reference files of a chart, spectral sets at 10 and 20 nm,
// ICC profiles from the quick profile, DCPs from the engine's writer and the
// framework's serializer, curve files and a patch grid's tag file; the seeds
// of the job, set, CxF, shot and chart-data targets come from
// SeedWriterJobs.cpp.
// Usage: fuzz_seed_writer <folder>
#include "SeedWriter.h"

#include "FuzzSupport.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"
#include "colour/SpectralWeighting.h"
#include "engine/DcpWriter.h"
#include "charts/PatchGrid.h"
#include "engine/ProfileEntries.h"
#include "framework/tSRO_ColorCurve.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "tests/engine/SyntheticChart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace seeds {

namespace {

QString g_root;
bool g_ok = true;

} // namespace

QString seedPath(const char* target, const char* name)
{
    QDir().mkpath(g_root + "/" + target);
    return g_root + "/" + target + "/" + name;
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "seed not written: %s\n", what);
        g_ok = false;
    }
}

void writeBytes(const char* target, const char* name, const QByteArray& bytes)
{
    QFile file(seedPath(target, name));
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), name);
}

} // namespace seeds

using namespace seeds;

namespace {

// The CGATS readers all take what the measurement writer makes.
const char* const kCgatsTargets[] = {"measurement_file", "cgats_scanner",    "cgats_parser",    "dialect_parser",
                                     "cgats_normalizer", "chart_definition", "chart_reference", "chart_data"};

void shareCgats(const QString& path, const char* name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    for (const char* target : kCgatsTargets)
        writeBytes(target, name, bytes);
}

void writeChart()
{
    const SyntheticChart chart = makeSyntheticChart(24);
    const QString pix = seedPath("measurement_file", "chart.pix");
    const QString cie = seedPath("measurement_file", "chart.cie");
    check(writeChartFiles(chart, pix.toStdString(), cie.toStdString()), "chart files");
    shareCgats(pix, "chart.pix");
    shareCgats(cie, "chart.cie");
}

// A set of smooth reflectance spectra at `step` nm, written with every column group it can carry.
void writeSpectra(int step, uint16_t deviceColumns, uint32_t deviceSpace, int channels, const char* name)
{
    MeasurementSet set;
    initMeasurementSet(&set);
    const int n = 12;
    if (allocSamples(&set, n) == resultSuccess) {
        set.deviceSpace = deviceSpace;
        set.deviceChannels = int16_t(channels);
        set.measurementSpace = sigLab;
        set.measurementChannels = 3;
        set.hasSpectra = true;
        for (int i = 0; i < n; ++i) {
            MeasurementSample& s = set.samples[i];
            std::snprintf(s.name, sizeof s.name, "A%d", i + 1);
            std::snprintf(s.control, sizeof s.control, "%s", i == 0 ? "W" : "N");
            s.sampleId = i;
            for (int c = 0; c < channels; ++c)
                s.device[c] = float((i * 37 + c * 11) % 101);
            s.spectrum.start = 380;
            s.spectrum.end = 380 + (step == 20 ? 17 : 35) * step;
            s.spectrum.step = step;
            for (int k = 0; k <= (s.spectrum.end - 380) / step; ++k)
                s.spectrum.values[k] = 5.0 + 90.0 * (0.5 + 0.5 * std::sin(0.3 * k + i));
            spectrumToXYZLabDefault(s.spectrum, s.XYZ, s.Lab);
        }
        const QString path = seedPath("measurement_file", name);
        check(writeMeasurementFile(&set, path.toUtf8().constData(),
                                   kWriteSampleId | kWriteSampleLoc | kWriteControl | deviceColumns | kWriteSpectrum |
                                       kWriteXYZ | kWriteLab | kWriteXyY | kWriteLCh | kWriteDE2000,
                                   1, "fuzz seed") == resultSuccess,
              name);
        shareCgats(path, name);
    }
    freeMeasurementSet(&set);
}

void writeProfiles()
{
    const SyntheticChart chart = makeSyntheticChart(24);
    for (bool linear : {true, false}) {
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        const EngineCode code =
            CreateQuickProfile(&buffer, &size, "", "fuzz seed", chart.count(), nullptr, nullptr, chart.rgb.data(),
                               chart.xyz.data(), linear, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        std::unique_ptr<uint8_t, decltype(&std::free)> owned(buffer, &std::free);
        check(code == kEngineOk && buffer, "quick profile");
        if (code == kEngineOk && buffer)
            writeBytes("icc_profile", linear ? "quick-linear.icc" : "quick.icc",
                       QByteArray(reinterpret_cast<const char*>(buffer), int(size)));
    }
}

void writeDcps()
{
    DcpCalibration calibration{};
    const float forward[9] = {0.61f, 0.28f, 0.07f, 0.25f, 0.72f, 0.03f, 0.02f, 0.09f, 0.71f};
    const float colour[9] = {1.9f, -0.6f, -0.3f, -0.4f, 1.4f, 0.05f, 0.05f, -0.2f, 1.2f};
    std::copy(forward, forward + 9, calibration.forwardMatrix);
    std::copy(colour, colour + 9, calibration.colourMatrix);
    DcpOptions options{};
    options.exposureFactor = 1.0f;
    options.calibrationIlluminant1 = kDcpStandardLightA;
    options.calibrationIlluminant2 = kDcpD65;
    options.writeToneCurve = 1;
    options.defaultBlackRender = 1;
    std::vector<float> tone(64);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = std::pow(float(k) / 63.0f, 0.6f);
    const DcpTexts texts{"Fuzz Camera", "Fuzz Profile", "fuzz seed", "exif", "wofl", "targ"};
    std::vector<uint8_t> image(kDcpImageSize);
    size_t length = 0;
    check(BuildSingleIlluminantDcp(image.data(), image.size(), &length, texts, calibration, tone.data(), 64, options) ==
              kEngineOk,
          "single DCP");
    writeBytes("dcp_profile", "single.dcp", QByteArray(reinterpret_cast<const char*>(image.data()), int(length)));
    options.dualIlluminant = 1;
    check(BuildDualIlluminantDcp(image.data(), image.size(), &length, texts, calibration, calibration, tone.data(), 64,
                                 options) == kEngineOk,
          "dual DCP");
    writeBytes("dcp_profile", "dual.dcp", QByteArray(reinterpret_cast<const char*>(image.data()), int(length)));
    check(BuildGrayDcp(image.data(), kGrayDcpImageSize, &length, "Fuzz Camera", "Gray", nullptr, tone.data(), 64) ==
              kEngineOk,
          "gray DCP");
    writeBytes("dcp_profile", "gray.dcp", QByteArray(reinterpret_cast<const char*>(image.data()), int(length)));

    // The framework's own serializer, with a small hue/sat map.
    tSRO_ColorProfileDCP dcp;
    dcp.setCameraModel("Fuzz Camera");
    dcp.setProfileName("Serialized");
    dcp.setColorMatrix1({1.9, -0.6, -0.3, -0.4, 1.4, 0.05, 0.05, -0.2, 1.2});
    dcp.setColorMatrix2({1.7, -0.5, -0.2, -0.3, 1.3, 0.04, 0.04, -0.1, 1.1});
    dcp.setCalibrationIlluminants(kDcpStandardLightA, kDcpD65);
    dcp.setToneCurve({{0.0, 0.0}, {0.5, 0.6}, {1.0, 1.0}});
    std::vector<float> map(4 * 2 * 1 * 3);
    for (size_t k = 0; k < map.size(); k += 3) {
        map[k] = float(k % 5);
        map[k + 1] = 1.0f;
        map[k + 2] = 1.0f;
    }
    check(dcp.setHueSatMaps({4, 2, 1}, map, map) && dcp.serialize(), "serialized DCP");
    writeBytes("dcp_profile", "serialized.dcp", dcp.data());
}

void writeCurves()
{
    tSRO_ColorCurve rgb;
    for (int c = 0; c < 3; ++c) {
        rgb.setTableParameters(0, 1, 0, 1, c);
        for (int k = 0; k <= 8; ++k)
            rgb.setPoint(k / 8.0, std::pow(k / 8.0, 0.8 + 0.2 * c), c);
    }
    tSRO_ColorCurve gray;
    gray.setCurveType("n");
    gray.setTableParameters(0, 255, 0, 100, 0);
    gray.setPoint(0, 0, 0);
    gray.setPoint(128, 53.4, 0);
    gray.setPoint(255, 100, 0);
    for (const char* target : {"curve_file", "xml_settings"}) {
        check(rgb.save(seedPath(target, "rgb-curve.xml")), "rgb curve");
        check(gray.save(seedPath(target, "n-curve.xml")), "gray curve");
    }
}

void writeTagFiles()
{
    PatchGrid grid;
    grid.setSize(QSize(640, 480));
    grid.setLayout(4, 6, 0.8);
    grid.setCorners(QPoint(12, 20), QPoint(628, 14), QPoint(18, 466), QPoint(622, 470));
    grid.setStageTwo();
    grid.setFixed(8);
    check(grid.writeTagFile(seedPath("patch_grid_tags", "written.rst"), "shot.tif", 90, false), "tag file");
}

} // namespace

int main(int argc, char** argv)
{
    fuzz::useOwnHome();
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    seeds::g_root = QString::fromLocal8Bit(argv[1]);
    writeChart();
    writeSpectra(10, kWriteRGB, sigRGB, 3, "spectra-10nm-rgb.txt");
    writeSpectra(20, kWriteCMYK, sigCMYK, 4, "spectra-20nm-cmyk.txt");
    writeSpectra(10, kWriteExtraChannels, iccSignature("8CLR"), 8, "spectra-8-channels.txt");
    writeProfiles();
    writeDcps();
    writeCurves();
    writeTagFiles();
    writeJobSeeds();
    writeCxfSeeds();
    writeShotSeeds();
    writeChartDataSeeds();
    return seeds::g_ok ? 0 : 1;
}
