#pragma once
// A chart shot made up for the engine's runs and benchmarks: the public
// ColorChecker 24 reference values (Argyll's reference file), extended to more
// patches by mixing pairs of them, seen through a known camera: a 3 x 3 matrix
// from XYZ to linear RGB, a small cross term, and a gamma per channel. The
// white patch is set to the D50 white, so that mapping the chart to its white
// changes nothing and the references are what a fit is judged against.
// Header-only, shared by tests and benchmarks.

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct SyntheticChart {
    std::vector<std::string> names;
    std::vector<std::string> controls;
    std::vector<double> rgb; // three per patch, 0..255
    std::vector<double> xyz; // three per patch, 0..100
    std::vector<double> lab; // three per patch
    // A perfect white under the shot's light on the scale of rgb (the raw
    // white a raw developer balances to); zero when not known.
    std::array<double, 3> white{};
    // The camera's colour matrix under that light: XYZ (the light's white at
    // Y = 1) to rgb / 255, fitted over the patches; zero when not known.
    std::array<double, 9> xyzToCamera{};
    int count() const { return int(names.size()); }
};

struct CameraSimulation {
    double matrix[9] = {0.80, 0.20, -0.10, -0.35, 1.25, 0.06, 0.05, -0.15, 1.05}; // XYZ / 100 -> linear RGB
    double gammas[3] = {2.0, 2.2, 1.8};
    double cross = 0.02;  // r += cross x g x b
    bool linear = false;  // no cross term and no gammas: RGB = 255 x matrix x XYZ / 100

    void deviceFromXYZ(const double xyz[3], double rgb[3]) const
    {
        double lin[3];
        for (int r = 0; r < 3; ++r)
            lin[r] = (matrix[3 * r] * xyz[0] + matrix[3 * r + 1] * xyz[1] + matrix[3 * r + 2] * xyz[2]) / 100.0;
        if (!linear)
            lin[0] += cross * lin[1] * lin[2];
        for (int c = 0; c < 3; ++c) {
            const double v = std::fmin(std::fmax(lin[c], 0.0), 1.0);
            rgb[c] = 255.0 * (linear ? v : std::pow(v, 1.0 / gammas[c]));
        }
    }
};

inline std::vector<std::array<double, 3>> colorCheckerLab()
{
    std::vector<std::array<double, 3>> values;
    std::ifstream in("/usr/share/color/argyll/ref/ColorChecker.cie");
    std::string line;
    bool data = false;
    while (std::getline(in, line)) {
        if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0) {
            data = true;
            continue;
        }
        if (line.rfind("END_DATA", 0) == 0 && line.rfind("END_DATA_FORMAT", 0) != 0)
            break;
        if (!data)
            continue;
        std::istringstream fields(line);
        std::string id;
        std::array<double, 3> lab{};
        if (fields >> id >> lab[0] >> lab[1] >> lab[2])
            values.push_back(lab);
    }
    return values;
}

// `count` patches: the 24 of the chart (white D50, black, four grays, the
// primaries and secondaries marked), then mixes of two chart patches; with
// `extraWhites`, that many more white patches at the end.
inline SyntheticChart makeSyntheticChart(int count, const CameraSimulation& camera = CameraSimulation(),
                                         int extraWhites = 0)
{
    static const char* const kControls[24] = {"N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N",  "N",
                                              "PB", "PG", "PR", "PY", "PM", "PC", "LC", "GB", "GB", "GB", "GB", "BK"};
    const std::vector<std::array<double, 3>> chart = colorCheckerLab();
    std::vector<std::array<double, 3>> chartXYZ;
    for (auto lab : chart) {
        if (chartXYZ.size() == 18)
            lab = {100.0, 0.0, 0.0};
        const float labF[3] = {float(lab[0]), float(lab[1]), float(lab[2])};
        float x[3];
        labToXYZ(labF, x);
        chartXYZ.push_back({x[0], x[1], x[2]});
    }
    SyntheticChart out;
    if (chartXYZ.size() != 24)
        return out;
    for (int i = 0; i < count; ++i) {
        double xyz[3];
        const char* control = "N";
        if (i < 24) {
            std::memcpy(xyz, chartXYZ[size_t(i)].data(), sizeof xyz);
            control = kControls[i];
        } else if (i >= count - extraWhites) {
            std::memcpy(xyz, chartXYZ[18].data(), sizeof xyz);
            control = "LC";
        } else {
            const int a = i % 24, b = (i * 7 + 5) % 24;
            const double t = 0.15 + 0.7 * ((i * 37) % 101) / 100.0;
            for (int c = 0; c < 3; ++c)
                xyz[c] = t * chartXYZ[size_t(a)][c] + (1 - t) * chartXYZ[size_t(b)][c];
            if (a == 18 || b == 18)
                for (double& v : xyz)
                    v *= 0.9; // keep the white the brightest patch
        }
        double rgb[3];
        camera.deviceFromXYZ(xyz, rgb);
        const float xyzF[3] = {float(xyz[0]), float(xyz[1]), float(xyz[2])};
        float labF[3];
        xyzToLab(xyzF, labF);
        char name[8];
        std::snprintf(name, sizeof name, "%c%d", 'A' + i / 26, i % 26 + 1);
        out.names.push_back(name);
        out.controls.push_back(control);
        for (int c = 0; c < 3; ++c) {
            out.rgb.push_back(rgb[c]);
            out.xyz.push_back(xyz[c]);
            out.lab.push_back(labF[c]);
        }
    }
    return out;
}

// The chart as the two files of a profiling run: device values (".pix") and
// reference colours (".cie"). True when both were written.
inline bool writeChartFiles(const SyntheticChart& chart, const std::string& pixPath, const std::string& ciePath)
{
    MeasurementSet device, measured;
    initMeasurementSet(&device);
    initMeasurementSet(&measured);
    const int n = chart.count();
    bool ok = allocSamples(&device, n) == resultSuccess && allocSamples(&measured, n) == resultSuccess;
    if (ok) {
        device.deviceSpace = sigRGB;
        device.deviceChannels = 3;
        measured.deviceSpace = sigXYZ;
        for (int i = 0; i < n; ++i) {
            for (MeasurementSample* s : {&device.samples[i], &measured.samples[i]}) {
                std::snprintf(s->name, sizeof s->name, "%s", chart.names[size_t(i)].c_str());
                std::snprintf(s->control, sizeof s->control, "%s", chart.controls[size_t(i)].c_str());
                s->sampleId = i;
            }
            for (int c = 0; c < 3; ++c) {
                device.samples[i].device[c] = float(chart.rgb[size_t(3 * i + c)]);
                measured.samples[i].XYZ[c] = float(chart.xyz[size_t(3 * i + c)]);
                measured.samples[i].Lab[c] = float(chart.lab[size_t(3 * i + c)]);
            }
        }
        ok = writeMeasurementFile(&device, pixPath.c_str(), kWriteSampleLoc | kWriteRGB | kWriteControl, 0, nullptr)
                == resultSuccess
            && writeMeasurementFile(&measured, ciePath.c_str(), kWriteSampleLoc | kWriteXYZ | kWriteLab | kWriteControl,
                                    0, nullptr)
                == resultSuccess;
    }
    freeMeasurementSet(&device);
    freeMeasurementSet(&measured);
    return ok;
}
