#include "engine/ClutFill.h"
#include "engine/PolyFit.h"

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "colour/SpectralWeighting.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <vector>

namespace {

struct PolyModelOwner {
    PolyModel model{};
    explicit PolyModelOwner(int degree)
    {
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&model, degree, &code);
    }
    ~PolyModelOwner() { DestroyPolyModel(&model); }
};

struct SetOwner {
    MeasurementSet set;
    SetOwner() { initMeasurementSet(&set); }
    ~SetOwner() { freeMeasurementSet(&set); }
};

// 36 bands, 380..730 nm by 10 nm.
SpectralData bands36()
{
    SpectralData s{};
    s.start = 380;
    s.end = 730;
    s.step = 10;
    return s;
}

// 16 bands, 400..700 nm by 20 nm.
SpectralData bands16()
{
    SpectralData s{};
    s.start = 400;
    s.end = 700;
    s.step = 20;
    return s;
}

// A reflectance in percent (of 16 bands) from r, g, b on 0..1: red raises
// the long wavelengths, green the middle, blue the short ones; a degree-3
// model holds it exactly.
double reflectance(int band, double r, double g, double b)
{
    const double x = band / 15.0;
    return 60 * r * x * x + 50 * g * std::exp(-20 * (x - 0.5) * (x - 0.5)) + 40 * b * (1 - x) + 10 * r * g * b;
}

const float kUnitGammas[3] = {1, 1, 1};

} // namespace

TEST(SpectralModel, NoiseFreeSpectraAreRecovered)
{
    SetOwner device, measured;
    const int steps = 4, n = steps * steps * steps; // spectral integration is slow: few patches
    ASSERT_EQ(allocSamples(&device.set, n), resultSuccess);
    ASSERT_EQ(allocSamples(&measured.set, n), resultSuccess);
    device.set.deviceSpace = sigRGB;
    device.set.deviceChannels = 3;
    measured.set.deviceSpace = sigXYZ;
    measured.set.hasSpectra = true;
    for (int k = 0; k < n; ++k) {
        const double rgb[3] = {(k / 16) / 3.0, ((k / 4) % 4) / 3.0, (k % 4) / 3.0};
        MeasurementSample& s = measured.set.samples[k];
        for (int c = 0; c < 3; ++c)
            device.set.samples[k].device[c] = float(255 * rgb[c]);
        s.spectrum = bands16();
        for (int j = 0; j < 16; ++j)
            s.spectrum.values[j] = reflectance(j, rgb[0], rgb[1], rgb[2]);
        ASSERT_TRUE(spectrumToXYZLabDefault(s.spectrum, s.XYZ, s.Lab));
    }

    PolyModelOwner owner(3); // 19 terms: every band is fitted
    FitStatistics stats{};
    ASSERT_EQ(FitSpectralPolyModel(&owner.model, &device.set, &measured.set, kUnitGammas, &stats, 2), kEngineOk);
    EXPECT_LT(stats.meanDeltaE, 0.01f);
    EXPECT_LT(stats.maxDeltaE, 0.05f);

    SpectralData out = bands16();
    const float point[3] = {0.3f * 255, 0.6f * 255, 0.9f * 255};
    ASSERT_EQ(EvaluateSpectralModel(&owner.model, point, &out, 1, kUnitGammas), kEngineOk);
    for (int j = 0; j < 16; ++j)
        EXPECT_NEAR(out.values[j], reflectance(j, 0.3, 0.6, 0.9), 1e-3) << "band " << j;

    measured.set.hasSpectra = false;
    EXPECT_EQ(FitSpectralPolyModel(&owner.model, &device.set, &measured.set, kUnitGammas, &stats, 2),
              engineCodeFromColour(errUnsupported));
}

TEST(SpectralModel, LabGridFromSpectra)
{
    // Every band reflects 50 % at the last node (r = 256/255) and 0 at black;
    // 55 terms cover all 36 bands.
    PolyModelOwner owner(5);
    for (int j = 0; j < owner.model.coefficients->rows; ++j)
        owner.model.coefficients->data[j][0] = 0.5 * 255.0 / 256.0;
    std::vector<uint16_t> grid(8 * 3 + 1, 0xBEEF);
    LutRecord lut{};
    lut.gridPoints = 2;
    lut.grid = grid.data();
    lut.gridBytes = 8 * 3 * 2;
    SpectralData block = bands36();
    ASSERT_EQ(FillSpectralClut(&owner.model, &block, &lut, kUnitGammas, sigRGB), kEngineOk);
    EXPECT_EQ(grid.back(), 0xBEEF);

    float xyz[3], lab[3];
    SpectralData flat = bands36();
    for (int j = 0; j < 36; ++j)
        flat.values[j] = 50.0;
    ASSERT_TRUE(spectrumToXYZLabDefault(flat, xyz, lab));
    xyzToLab(xyz, lab); // the grid's Lab is relative to the fixed D50 white
    cmsCIELab last;
    cmsLabEncoded2FloatV2(&last, &grid[7 * 3]);
    EXPECT_NEAR(last.L, lab[0], 0.01);
    EXPECT_NEAR(last.a, lab[1], 0.01);
    EXPECT_NEAR(last.b, lab[2], 0.01);
    cmsCIELab black;
    cmsLabEncoded2FloatV2(&black, &grid[0]);
    EXPECT_NEAR(black.L, 0.0, 0.01);
}

TEST(SpectralModel, ReflectanceGrid)
{
    PolyModelOwner owner(2); // 9 terms
    for (int j = 0; j < owner.model.coefficients->rows; ++j)
        owner.model.coefficients->data[j][0] = 0.4; // 40 % times r on 0..256/255
    SpectralData block = bands36();
    const int B = 36;
    std::vector<uint16_t> grid(8 * B + 1, 0xBEEF);
    LutRecord lut{};
    lut.gridPoints = 2;
    lut.grid = grid.data();
    lut.gridBytes = uint32_t(8 * B * 2);
    ASSERT_EQ(FillSpectralGrid(&owner.model, &block, &lut, kUnitGammas, sigRGB), kEngineOk);
    EXPECT_EQ(grid.back(), 0xBEEF);
    const uint16_t* red = &grid[4 * B]; // node (1, 0, 0)
    for (int j = 0; j < B; ++j) // bands beyond the 9 terms are 0
        EXPECT_EQ(red[j], j < 9 ? uint16_t(0.4 * 256.0 / 255.0 * 65535.0) : 0) << "band " << j;
    EXPECT_EQ(grid[0], 0);

    lut.gridBytes -= 2;
    EXPECT_EQ(FillSpectralGrid(&owner.model, &block, &lut, kUnitGammas, sigRGB), kEngineBadDeviceSpace);
}
