#include "colour/Spectrum.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

Spectrum fromValues(const std::vector<float>& v, int32_t start, int32_t step)
{
    return Spectrum(v.data(), static_cast<uint32_t>(v.size()), start, step);
}

std::vector<float> valuesOf(const Spectrum& s)
{
    return std::vector<float>(s.samples(), s.samples() + s.count());
}

// Samples of a cubic polynomial at the given wavelengths.
float cubic(double nm)
{
    const double x = (nm - 500.0) / 100.0;
    return static_cast<float>(20 + 5 * x - 3 * x * x + 2 * x * x * x);
}

Spectrum cubicSpectrum(int32_t start, int32_t step, uint32_t count)
{
    Spectrum s(nullptr, count, start, step);
    for (uint32_t i = 0; i < count; ++i)
        s.samples()[i] = cubic(start + double(i) * step);
    return s;
}

} // namespace

TEST(Spectrum, ConstructionCopiesOrZeroFills)
{
    const Spectrum none(nullptr, 0, 400, 10);
    EXPECT_EQ(none.count(), 1u);
    EXPECT_EQ(none.sample(0), 0.0f);

    std::vector<float> v = {1, 2, 3};
    Spectrum s = fromValues(v, 400, 10);
    v[0] = 9;
    EXPECT_EQ(s.sample(0), 1.0f);
    EXPECT_EQ(s.lastNm(), 420);
    Spectrum copy = s;
    copy.samples()[1] = 7;
    EXPECT_EQ(s.sample(1), 2.0f);
}

TEST(Spectrum, CommonGridTakesSmallestStartAndStepAndLargestEnd)
{
    struct Case {
        const char* name;
        Spectrum a, b;
        uint32_t count;
        int32_t start, step;
    };
    const Case cases[] = {
        {"nested", Spectrum(nullptr, 31, 400, 10), Spectrum(nullptr, 71, 380, 5), 71, 380, 5},
        {"disjoint", Spectrum(nullptr, 3, 380, 10), Spectrum(nullptr, 3, 700, 20), 37, 380, 10},
        // The last wavelength need not lie on the common grid: whole steps only.
        {"uneven", Spectrum(nullptr, 3, 380, 10), Spectrum(nullptr, 2, 385, 4), 6, 380, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Spectrum::Grid g = Spectrum::commonGrid(c.a, c.b);
        EXPECT_EQ(g.count, c.count);
        EXPECT_EQ(g.startNm, c.start);
        EXPECT_EQ(g.stepNm, c.step);
    }
}

TEST(Spectrum, ResampledRampsFrom300AndHoldsTheLastSample)
{
    const Spectrum s = fromValues({10, 20, 40, 70}, 400, 10);
    const Spectrum r = s.resampled(8, 280, 20); // 280 .. 420
    EXPECT_EQ(valuesOf(r)[0], 0.0f); // 280
    EXPECT_EQ(valuesOf(r)[1], 0.0f); // 300 itself
    EXPECT_FLOAT_EQ(valuesOf(r)[2], 2.0f); // 320: 20 / 100 of the ramp
    const Spectrum near = s.resampled(2, 380, 10);
    EXPECT_FLOAT_EQ(near.sample(0), 8.0f); // 0.8 x first sample
    EXPECT_FLOAT_EQ(near.sample(1), 9.0f);

    struct Case {
        int32_t nm;
        float value;
    };
    const Case cases[] = {
        {400, 10}, {420, 40}, {430, 70}, {500, 70}, // past the end: the last sample
        {403, 13},                                  // linear
        // Halfway: the mean corrected by the neighbours' curvature, exact on
        // a quadratic (10 + 5x + 5x^2 at x = 1.5 is 28.75).
        {415, 28.75f},
        // Ends of the range: the missing neighbour is the end sample.
        {405, 10 * 0.5f + 20 * 0.5f + (10 - 10 + 20 - 40) * 0.0625f},
        {425, 55.0f + (40 - 20 + 70 - 70) * 0.0625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nm);
        EXPECT_FLOAT_EQ(s.resampled(1, c.nm, 1).sample(0), c.value);
    }
    // Two samples: halfway is their mean.
    EXPECT_FLOAT_EQ(fromValues({1, 3}, 300, 600).resampled(1, 600, 1).sample(0), 2.0f);
}

TEST(Spectrum, ResampleExtendsWithEndSamplesOrZeros)
{
    Spectrum extended = fromValues({10, 20, 40, 70}, 400, 10);
    extended.resample(7, 380, 10, true);
    EXPECT_EQ(valuesOf(extended), (std::vector<float>{10, 10, 10, 20, 40, 70, 70}));

    Spectrum zeroed = fromValues({10, 20, 40, 70}, 400, 10);
    zeroed.resample(7, 380, 10, false);
    EXPECT_EQ(valuesOf(zeroed), (std::vector<float>{0, 0, 10, 20, 40, 70, 0}));
}

TEST(Spectrum, ResampleToAFinerGridIsExactOnCubics)
{
    Spectrum s = cubicSpectrum(400, 10, 21); // 400 .. 600
    s.resample(181, 410, 1, true);           // 410 .. 590, away from the ends
    for (uint32_t i = 0; i < s.count(); ++i)
        EXPECT_NEAR(s.sample(i), cubic(410 + i), 1e-4) << 410 + i;
}

TEST(Spectrum, ResampleToACoarserGridAveragesWithTriangles)
{
    // A straight line survives the symmetric average away from the ends.
    Spectrum ramp(nullptr, 201, 400, 1);
    for (uint32_t i = 0; i < 201; ++i)
        ramp.samples()[i] = static_cast<float>(i);
    Spectrum coarse = ramp;
    coarse.resample(21, 400, 10, true);
    for (uint32_t i = 1; i < 20; ++i)
        EXPECT_NEAR(coarse.sample(i), 10.0f * i, 1e-4) << i;
    // At the ends the missing samples take the end value (0 here): at 400 nm
    // the mean of 0 .. 9 weighted 1, 0.9 .. 0.1 over a weight of 10.
    EXPECT_NEAR(coarse.sample(0), 1.65f, 1e-4);

    // Beyond one new step outside the range: the low and the high values.
    Spectrum shifted = ramp;
    for (uint32_t i = 0; i < 201; ++i)
        shifted.samples()[i] = 5.0f + i;
    Spectrum extended = shifted;
    extended.resample(16, 360, 20, true); // 360 .. 660
    EXPECT_EQ(extended.sample(0), 5.0f);
    EXPECT_EQ(extended.sample(15), 205.0f);
    Spectrum zeroed = shifted;
    zeroed.resample(16, 360, 20, false);
    EXPECT_EQ(zeroed.sample(0), 0.0f);
    EXPECT_EQ(zeroed.sample(15), 0.0f);
    EXPECT_NEAR(zeroed.sample(5), 65.0f, 1e-4); // 460 nm, inside
}

TEST(Spectrum, EnsureGridLeavesAMatchingGridAlone)
{
    // resampled() would zero a sample at 300 nm; ensureGrid on the same grid
    // keeps it.
    Spectrum s = fromValues({5, 6, 7}, 300, 10);
    s.ensureGrid(3, 300, 10);
    EXPECT_EQ(valuesOf(s), (std::vector<float>{5, 6, 7}));
    const Spectrum c = s.copyResampled(5, 290, 10);
    EXPECT_EQ(valuesOf(c), (std::vector<float>{5, 5, 6, 7, 7}));
    EXPECT_EQ(valuesOf(s), (std::vector<float>{5, 6, 7}));
}

TEST(Spectrum, ArithmeticWorksOnTheCommonGrid)
{
    const Spectrum a = fromValues({1, 2, 3}, 400, 10);  // 400 .. 420
    const Spectrum b = fromValues({10, 20, 30}, 410, 10); // 410 .. 430
    EXPECT_EQ(valuesOf(Spectrum::makeProduct(a, b)), (std::vector<float>{10, 20, 60, 90}));
    EXPECT_EQ(valuesOf(Spectrum::makeSum(a, b)), (std::vector<float>{11, 12, 23, 33}));
    EXPECT_EQ(valuesOf(Spectrum::makeScaled(2, a)), (std::vector<float>{2, 4, 6}));
    const Spectrum p = Spectrum::makeProduct(a, b);
    EXPECT_EQ(p.startNm(), 400);
    EXPECT_EQ(p.lastNm(), 430);

    // dot sums the products on the common grid 400 .. 430 as resampled()
    // puts them there: b ramps up from 300 nm to 400, a holds its last sample.
    EXPECT_FLOAT_EQ(Spectrum::dot(a, b), 1 * (100.0f / 110 * 10) + 2 * 10 + 3 * 20 + 3 * 30);
    const Spectrum flat = fromValues({1, 1}, 400, 10);
    EXPECT_FLOAT_EQ(Spectrum::dot(flat, fromValues({2, 4, 6}, 400, 5)), 12.0f);
}
