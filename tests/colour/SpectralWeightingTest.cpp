#include "colour/SpectralWeighting.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/tSRO_ColorimetryIF.h"

#include "ColourTestHelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

SpectralData flatSpectrum(int start, int end, int step, double value)
{
    SpectralData s{};
    s.start = start;
    s.end = end;
    s.step = step;
    for (int i = 0; i <= (end - start) / step; ++i)
        s.values[i] = value;
    return s;
}

// A smooth reflectance in percent: a bump around `peak` nm on a base.
SpectralData bumpSpectrum(int start, int end, int step, double peak)
{
    SpectralData s{};
    s.start = start;
    s.end = end;
    s.step = step;
    for (int i = 0; i <= (end - start) / step; ++i) {
        const double nm = start + i * step;
        s.values[i] = 10.0 + 70.0 * std::exp(-std::pow((nm - peak) / 70.0, 2));
    }
    return s;
}

std::vector<double> values(const SpectralData& s)
{
    return std::vector<double>(s.values, s.values + spectralBandCount(s));
}

struct SpectralSet {
    MeasurementSet set;
    explicit SpectralSet(const std::vector<SpectralData>& spectra)
    {
        initMeasurementSet(&set);
        allocSamples(&set, static_cast<int32_t>(spectra.size()));
        for (size_t i = 0; i < spectra.size(); ++i) {
            set.samples[i] = MeasurementSample{};
            set.samples[i].XYZ[0] = set.samples[i].XYZ[1] = set.samples[i].XYZ[2] = -1;
            set.samples[i].spectrum = spectra[i];
        }
        set.hasSpectra = !spectra.empty();
    }
    ~SpectralSet() { freeMeasurementSet(&set); }
};

} // namespace

TEST(SpectralWeighting, PerfectReflectorIsNormalisedPerObserverSum)
{
    const SpectralData white = flatSpectrum(380, 730, 10, 100.0);
    const float d50[3] = {94.78f, 98.30f, 81.11f};
    float xyz[3] = {};
    ASSERT_TRUE(spectrumToXYZ(white, xyz, builtInIlluminants(), illumD50, builtInObservers(), observer2Degree));
    EXPECT_TRUE(triplesNear(xyz, d50, 0.006));

    // The table values are divided by 100, so equal energy gives 1.
    const float one[3] = {1, 1, 1};
    ASSERT_TRUE(spectrumToXYZ(white, xyz, builtInIlluminants(), illumSE, builtInObservers(), observer2Degree));
    EXPECT_TRUE(triplesNear(xyz, one, 1e-5));

    float lab[3] = {};
    const float labWhite[3] = {100, 0, 0};
    ASSERT_TRUE(spectrumToXYZLabDefault(white, xyz, lab));
    EXPECT_NEAR(xyz[1], 100.0f, 1e-3);
    EXPECT_TRUE(triplesNear(lab, labWhite, 1e-3));
}

TEST(SpectralWeighting, GridsThatDoNotFitGiveNoResult)
{
    float xyz[3] = {7, 7, 7};
    // No entry at the index: untouched.
    EXPECT_FALSE(spectrumToXYZ(flatSpectrum(380, 730, 10, 50), xyz, builtInIlluminants(), 12, builtInObservers(),
                               observer2Degree));
    EXPECT_FALSE(spectrumToXYZ(flatSpectrum(380, 730, 10, 50), xyz, builtInIlluminants(), illumD50,
                               builtInObservers(), 2));
    EXPECT_EQ(xyz[0], 7.0f);

    // 2 nm against 5 nm tables: neither equal nor 2:1.
    EXPECT_FALSE(spectrumToXYZ(flatSpectrum(380, 600, 2, 50), xyz, builtInIlluminants(), illumD50,
                               builtInObservers(), observer2Degree));
    const float zero[3] = {0, 0, 0};
    EXPECT_TRUE(triplesNear(xyz, zero, 0));

    // A spectrum off the 5 nm wavelength grid meets no table wavelength.
    float lab[3] = {5, 5, 5};
    xyz[0] = 7;
    EXPECT_TRUE(spectrumToXYZ(flatSpectrum(382, 732, 10, 50), xyz, builtInIlluminants(), illumD50,
                              builtInObservers(), observer2Degree));
    EXPECT_TRUE(triplesNear(xyz, zero, 0));
    EXPECT_FALSE(spectrumToXYZLabDefault(flatSpectrum(380, 600, 2, 50), xyz, lab));
    EXPECT_EQ(lab[0], 5.0f);
}

TEST(SpectralWeighting, CoarseGridsAgreeWithFineOnes)
{
    // A smooth reflectance gives nearly the same colour at 5, 10 and 20 nm:
    // the 20 nm spectrum is brought down through the smoothing curve (straight
    // lines between the 20 nm bands would miss by about 0.35).
    for (double peak : {450.0, 530.0, 610.0}) {
        float xyz5[3], lab5[3];
        ASSERT_TRUE(spectrumToXYZLabDefault(bumpSpectrum(380, 780, 5, peak), xyz5, lab5));
        for (int step : {10, 20}) {
            SCOPED_TRACE(std::to_string(step) + " nm, peak at " + std::to_string(peak));
            float xyz[3], lab[3];
            ASSERT_TRUE(spectrumToXYZLabDefault(bumpSpectrum(380, 780, step, peak), xyz, lab));
            EXPECT_LE(tSRO_ColorimetryIF::deltaE2000(lab, lab5), step == 10 ? 0.1 : 0.25);
        }
    }
}

TEST(SpectralWeighting, RefinementHalvesTheStep)
{
    SpectralData s = flatSpectrum(400, 410, 10, 0);
    s.values[0] = 10;
    s.values[1] = 20;
    ASSERT_TRUE(refineSpectrum10To5(s));
    EXPECT_EQ(s.step, 5);
    EXPECT_EQ(s.start, 400);
    EXPECT_EQ(s.end, 410);
    EXPECT_EQ(values(s), (std::vector<double>{10, 15, 20}));

    // Wrong step: unchanged.
    SpectralData t = flatSpectrum(400, 440, 20, 3);
    EXPECT_FALSE(refineSpectrum10To5(t));
    EXPECT_EQ(t.step, 20);
    ASSERT_TRUE(refineSpectrum20To10(t));
    EXPECT_EQ(values(t), (std::vector<double>{3, 3, 3, 3, 3}));

    // 61 bands would need 121 values: refused, nothing written.
    SpectralData big = flatSpectrum(380, 980, 10, 1);
    EXPECT_FALSE(refineSpectrum10To5(big));
    EXPECT_EQ(big.step, 10);
    SpectralData big20 = flatSpectrum(300, 1500, 20, 1);
    EXPECT_EQ(smoothSpectrum20To10(big20), errUnsupported);
    EXPECT_EQ(big20.step, 20);
}

TEST(SpectralWeighting, SmoothingKeepsTheBandsAndFillsSmoothly)
{
    // A straight line stays a straight line; a peak is rounded, not cut.
    SpectralData ramp = flatSpectrum(400, 700, 20, 0);
    for (int i = 0; i < 16; ++i)
        ramp.values[i] = 10 + 4 * i;
    ASSERT_EQ(smoothSpectrum20To10(ramp), resultSuccess);
    EXPECT_EQ(ramp.step, 10);
    EXPECT_EQ(ramp.end, 700);
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(ramp.values[i], 10 + 2 * i, i % 2 ? 0.05 : 0.0) << i;

    SpectralData peak = flatSpectrum(400, 560, 20, 20);
    peak.values[4] = 80; // at 480 nm
    ASSERT_EQ(smoothSpectrum20To10(peak), resultSuccess);
    EXPECT_EQ(peak.values[8], 80);
    EXPECT_GT(peak.values[7], 50.0); // the straight line would give 50
    EXPECT_GT(peak.values[9], 50.0);
    EXPECT_LT(peak.values[7], 80.0);

    // Bands that are no numbers, or beyond a float, leave midpoints within the curve's 0 to 200 percent.
    SpectralData odd = flatSpectrum(400, 520, 20, 40);
    odd.values[1] = INFINITY;
    odd.values[3] = std::nan("");
    odd.values[5] = -1e300;
    ASSERT_EQ(smoothSpectrum20To10(odd), resultSuccess);
    for (int i = 1; i < 13; i += 2)
        EXPECT_TRUE(odd.values[i] >= 0.0 && odd.values[i] <= 200.0) << i << ": " << odd.values[i];
}

TEST(SpectralWeighting, RegridPicksValuesWithoutInterpolating)
{
    SpectralData s = flatSpectrum(380, 730, 10, 0);
    for (int i = 0; i < 36; ++i)
        s.values[i] = i;
    SpectralData coarse = s;
    regridSpectralData(coarse, 400, 700, 20);
    EXPECT_EQ(coarse.start, 400);
    EXPECT_EQ(coarse.end, 700);
    EXPECT_EQ(coarse.step, 20);
    ASSERT_EQ(spectralBandCount(coarse), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(coarse.values[i], 2 + 2 * i);

    // Outside the old range: 0.
    SpectralData wide = s;
    regridSpectralData(wide, 360, 760, 10);
    EXPECT_EQ(wide.values[0], 0);
    EXPECT_EQ(wide.values[2], 0); // 380 nm holds 0 as well
    EXPECT_EQ(wide.values[3], 1);
    EXPECT_EQ(wide.values[40], 0);

    // A finer step, or a grid of more than 120 bands: nothing happens.
    SpectralData fine = s;
    regridSpectralData(fine, 380, 730, 5);
    EXPECT_EQ(fine.step, 10);
    regridSpectralData(fine, 0, 2400, 10);
    EXPECT_EQ(fine.start, 380);
}

TEST(SpectralWeighting, ExtendContinuesTheEndValues)
{
    SpectralData s = flatSpectrum(380, 400, 10, 0);
    s.values[0] = 1;
    s.values[1] = 2;
    s.values[2] = 3;
    extendSpectralRange(s, 360, 420);
    EXPECT_EQ(s.start, 360);
    EXPECT_EQ(s.end, 420);
    EXPECT_EQ(values(s), (std::vector<double>{1, 1, 1, 2, 3, 3, 3}));

    // The new ends stay on the spectrum's own wavelengths.
    SpectralData t = flatSpectrum(380, 400, 10, 4);
    extendSpectralRange(t, 365, 400);
    EXPECT_EQ(t.start, 360);

    // More than 120 values: unchanged.
    SpectralData u = flatSpectrum(380, 400, 5, 4);
    extendSpectralRange(u, 0, 800);
    EXPECT_EQ(u.start, 380);
}

TEST(SpectralWeighting, CopiesATableEntry)
{
    SpectralData s{};
    ASSERT_TRUE(copySpectralData(kMeasurementIlluminants[illumD65], s));
    EXPECT_EQ(s.start, 300);
    EXPECT_EQ(s.end, 830);
    EXPECT_EQ(s.step, 5);
    EXPECT_EQ(spectralBandCount(s), 107);
    EXPECT_EQ(s.values[16], static_cast<double>(kMeasurementIlluminants[illumD65].values[16]));
}

TEST(SpectralWeighting, WholeSetsConvertAndMarkXYZ)
{
    SpectralData d65{};
    copySpectralData(kMeasurementIlluminants[illumD65], d65);

    SpectralSet refs({flatSpectrum(380, 730, 10, 100), bumpSpectrum(380, 730, 10, 600)});
    refs.set.deviceSpace = sigNone;
    refs.set.measurementSpace = sigNone;
    float white[3] = {};
    ASSERT_EQ(spectraToXYZWithIlluminant(refs.set, d65, observer2Degree, white), resultSuccess);
    const float d65White[3] = {95.047f, 100.0f, 108.883f};
    EXPECT_TRUE(triplesNear(white, d65White, 0.05));
    const float labWhite[3] = {100, 0, 0};
    EXPECT_TRUE(triplesNear(refs.set.samples[0].Lab, labWhite, 1e-3));
    EXPECT_GT(refs.set.samples[1].Lab[1], 10.0f); // a reddish bump
    EXPECT_EQ(refs.set.deviceSpace, sigXYZ);

    SpectralSet measured({bumpSpectrum(380, 730, 5, 450)});
    measured.set.deviceSpace = sigRGB;
    measured.set.measurementSpace = sigLab;
    ASSERT_EQ(spectraToXYZ(measured.set), resultSuccess);
    EXPECT_EQ(measured.set.deviceSpace, sigRGB);
    EXPECT_EQ(measured.set.measurementSpace, sigXYZ);
    EXPECT_LT(measured.set.samples[0].Lab[2], -10.0f); // a bluish bump
}

TEST(SpectralWeighting, WholeSetsRefuseWhatTheyCannotConvert)
{
    SpectralSet twenty({flatSpectrum(380, 720, 20, 50), flatSpectrum(380, 720, 20, 60)});
    EXPECT_EQ(spectraToXYZ(twenty.set), errWrongColorSpace);
    EXPECT_EQ(twenty.set.samples[0].XYZ[0], -1.0f);

    // The first sample converts, the second (2 nm) stops the run.
    SpectralSet mixed({flatSpectrum(380, 730, 10, 50), flatSpectrum(380, 600, 2, 50)});
    mixed.set.deviceSpace = sigNone;
    mixed.set.measurementSpace = sigNone;
    SpectralData d50{};
    copySpectralData(kMeasurementIlluminants[illumD50], d50);
    float white[3];
    EXPECT_EQ(spectraToXYZWithIlluminant(mixed.set, d50, observer2Degree, white), errWrongColorSpace);
    EXPECT_NE(mixed.set.samples[0].XYZ[0], -1.0f);
    EXPECT_EQ(mixed.set.samples[1].XYZ[0], -1.0f);

    SpectralSet none({flatSpectrum(380, 730, 10, 50)});
    none.set.hasSpectra = false;
    EXPECT_EQ(spectraToXYZ(none.set), errEmptySet);
    EXPECT_EQ(spectraToXYZWithIlluminant(none.set, d50, observer2Degree, white), errEmptySet);
    SpectralSet empty({});
    EXPECT_EQ(spectraToXYZ(empty.set), errEmptySet);
}
