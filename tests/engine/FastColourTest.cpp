// The optimiser's own colour arithmetic gives what the colour library gives.
#include "engine/FastColour_p.h"

#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

TEST(FastColour, AgreesWithTheColourLibrary)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lightness(0, 100), ab(-110, 110), near(-2, 2);
    const double white[3] = {kD50WhiteX, kD50WhiteY, kD50WhiteZ};
    for (int i = 0; i < 20000; ++i) {
        // Pairs far apart, close together, on the neutral axis and nearly
        // opposite in hue (exactly opposite, the formula's mean hue jumps
        // by 180 degrees on the last bit of rounding).
        float a[3] = {float(lightness(random)), float(ab(random)), float(ab(random))};
        float b[3] = {float(lightness(random)), float(ab(random)), float(ab(random))};
        if (i % 4 == 1)
            for (int c = 0; c < 3; ++c)
                b[c] = a[c] + float(near(random));
        if (i % 4 == 2)
            a[1] = a[2] = 0;
        if (i % 4 == 3)
            b[1] = -a[1] + 0.01f * a[2], b[2] = -a[2] - 0.01f * a[1];
        const double da[3] = {a[0], a[1], a[2]}, db[3] = {b[0], b[1], b[2]};
        float expected[3];
        const float reference = deltaE2000(a, b, expected);
        double components[3];
        ASSERT_NEAR(fastcolour::deltaE2000(da, db, components, false), reference, 1e-4 + 1e-5 * reference)
            << a[0] << " " << a[1] << " " << a[2] << " / " << b[0] << " " << b[1] << " " << b[2];
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(components[c], expected[c], 1e-4 + 1e-5 * std::fabs(expected[c]));
        ASSERT_NEAR(fastcolour::deltaE2000(da, db, nullptr, true), deltaE2000NoLightness(a, b),
                    1e-4 + 1e-5 * reference);

        const float xyz[3] = {float(lightness(random) * 0.96), float(lightness(random)), float(lightness(random) * 0.8)};
        float lab[3];
        xyzToLabUnclamped(xyz, lab);
        const double dxyz[3] = {xyz[0], xyz[1], xyz[2]};
        double fast[3];
        fastcolour::xyzToLab(dxyz, white, false, fast);
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(fast[c], lab[c], 1e-3);
    }
    for (const double x : {1e-12, 0.008857, 0.5, 1.0, 2.0, 123.456})
        EXPECT_NEAR(fastcolour::cubeRoot(x), std::cbrt(x), 1e-15 * std::cbrt(x)) << x;
}
