/*
 * Checks two families of colour difference formulas: the free functions of DeltaE.h and the static
 * ones of tSRO_ColorimetryIF, reached directly or through its deltaE dispatcher. References are
 * published CIEDE2000 pairs, lcms2 as a separate implementation, and worked numbers. Pairs are
 * held as float; helpers widen them to double for lcms2 and the dispatcher. Besides the total, the
 * tests check the three component outputs for lightness, chroma and hue, whose signs, where they
 * carry one, mean colour 1 minus colour 2.
 */
#include "colour/DeltaE.h"
#include "colour/tSRO_ColorimetryIF.h"

#include <cmath>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <random>

namespace {

using CIF = tSRO_ColorimetryIF;

// Each array holds L*, a*, b* in that order, as float because the direct functions take float
// arrays.
struct LabPair {
    float lab1[3], lab2[3];
};

struct PublishedPair {
    int number;
    LabPair pair;
    // Rounded to four decimals, which is why the comparisons allow 5e-5, half a unit of the last
    // digit.
    double dE00;
};

// The published CIEDE2000 test data (Sharma, Wu and Dalal, 2005), values to four decimals.
const PublishedPair kSharmaPairs[] = {
    {1, {{50.0000f, 2.6772f, -79.7751f}, {50.0000f, 0.0000f, -82.7485f}}, 2.0425},
    {2, {{50.0000f, 3.1571f, -77.2803f}, {50.0000f, 0.0000f, -82.7485f}}, 2.8615},
    {3, {{50.0000f, 2.8361f, -74.0200f}, {50.0000f, 0.0000f, -82.7485f}}, 3.4412},
    {4, {{50.0000f, -1.3802f, -84.2814f}, {50.0000f, 0.0000f, -82.7485f}}, 1.0000},
    {5, {{50.0000f, -1.1848f, -84.8006f}, {50.0000f, 0.0000f, -82.7485f}}, 1.0000},
    {6, {{50.0000f, -0.9009f, -85.5211f}, {50.0000f, 0.0000f, -82.7485f}}, 1.0000},
    {7, {{50.0000f, 0.0000f, 0.0000f}, {50.0000f, -1.0000f, 2.0000f}}, 2.3669},
    {8, {{50.0000f, -1.0000f, 2.0000f}, {50.0000f, 0.0000f, 0.0000f}}, 2.3669},
    {9, {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0009f}}, 7.1792},
    {10, {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0010f}}, 7.1792},
    {11, {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0011f}}, 7.2195},
    {12, {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0012f}}, 7.2195},
    {13, {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0009f, -2.4900f}}, 4.8045},
    {14, {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0010f, -2.4900f}}, 4.8045},
    {15, {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0011f, -2.4900f}}, 4.7461},
    {16, {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 0.0000f, -2.5000f}}, 4.3065},
    {17, {{50.0000f, 2.5000f, 0.0000f}, {73.0000f, 25.0000f, -18.0000f}}, 27.1492},
    {18, {{50.0000f, 2.5000f, 0.0000f}, {61.0000f, -5.0000f, 29.0000f}}, 22.8977},
    {19, {{50.0000f, 2.5000f, 0.0000f}, {56.0000f, -27.0000f, -3.0000f}}, 31.9030},
    {20, {{50.0000f, 2.5000f, 0.0000f}, {58.0000f, 24.0000f, 15.0000f}}, 19.4535},
    {21, {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.1736f, 0.5854f}}, 1.0000},
    {22, {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2972f, 0.0000f}}, 1.0000},
    {23, {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 1.8634f, 0.5757f}}, 1.0000},
    {24, {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2592f, 0.3350f}}, 1.0000},
    {25, {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}}, 1.2644},
    {26, {{63.0109f, -31.0961f, -5.8663f}, {62.8187f, -29.7946f, -4.0864f}}, 1.2630},
    {27, {{61.2901f, 3.7196f, -5.3901f}, {61.4292f, 2.2480f, -4.9620f}}, 1.8731},
    {28, {{35.0831f, -44.1164f, 3.7933f}, {35.0232f, -40.0716f, 1.5901f}}, 1.8645},
    {29, {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}}, 2.0373},
    {30, {{36.4612f, 47.8580f, 18.3852f}, {36.2715f, 50.5065f, 21.2231f}}, 1.4146},
    {31, {{90.8027f, -2.0831f, 1.4410f}, {91.1528f, -1.6435f, 0.0447f}}, 1.4441},
    {32, {{90.9257f, -0.5406f, -0.9208f}, {88.6381f, -0.8985f, -0.7239f}}, 1.5381},
    {33, {{6.7747f, -0.2908f, -2.4247f}, {5.8714f, -0.0985f, -2.2286f}}, 0.6377},
    {34, {{2.0776f, 0.0795f, -1.1350f}, {0.9033f, -0.0636f, -0.5514f}}, 0.9082},
};

cmsCIELab toLcms(const float lab[3])
{
    return {lab[0], lab[1], lab[2]};
}

// The three ones are the lightness, chroma and hue weights, the reference setting that the
// published values use.
double lcmsDE2000(const LabPair& p)
{
    const cmsCIELab a = toLcms(p.lab1), b = toLcms(p.lab2);
    return cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
}

void toDouble(const float in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = in[i];
}

// The type is a plain int so that tests can also pass numbers the enum does not name, such as 7 or
// -1. When given, parts must have room for three values; without it they go to a local array.
double viaDispatch(const LabPair& p, int type, double parts[3] = nullptr)
{
    double l1[3], l2[3], dummy[3];
    toDouble(p.lab1, l1);
    toDouble(p.lab2, l2);
    double* out = parts ? parts : dummy;
    return CIF::deltaE(l1, l2, static_cast<CIF::dE_type>(type), &out[0], &out[1], &out[2]);
}

// Pairs spread over the whole Lab range, the same on every run.
std::vector<LabPair> randomPairs(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    // A close pair may leave the range of L by up to 6, so L* of the second colour can lie between
    // -5 and 106.
    std::uniform_real_distribution<float> L(1.0f, 100.0f), ab(-110.0f, 110.0f), near(-6.0f, 6.0f);
    std::vector<LabPair> pairs;
    for (int i = 0; i < n; ++i) {
        // Elements in braces are evaluated left to right, so the draws come in a fixed order. As
        // function arguments their order would be open, and the pairs could differ between
        // compilers.
        LabPair p{{L(rng), ab(rng), ab(rng)}, {}};
        // Half of the pairs are close ones, where the formulas matter most.
        if (i % 2 == 0)
            p.lab2[0] = p.lab1[0] + near(rng), p.lab2[1] = p.lab1[1] + near(rng), p.lab2[2] = p.lab1[2] + near(rng);
        else
            p.lab2[0] = L(rng), p.lab2[1] = ab(rng), p.lab2[2] = ab(rng);
        pairs.push_back(p);
    }
    return pairs;
}

} // namespace

TEST(DeltaE2000, PublishedPairsThroughBothFamilies)
{
    // Some pairs sit right beside a jump of the formula. Pairs 10 and 11 differ by 0.0001 in b*,
    // yet the result goes from 7.1792 to 7.2195, because the hue difference passes 180 degrees and
    // the mean hue flips to the other side.
    for (const PublishedPair& c : kSharmaPairs) {
        SCOPED_TRACE(testing::Message() << "pair " << c.number);
        // CIEDE2000 is symmetric, so exchanging the colours must not change the total, even at
        // those jumps.
        const LabPair swapped = {{c.pair.lab2[0], c.pair.lab2[1], c.pair.lab2[2]},
                                 {c.pair.lab1[0], c.pair.lab1[1], c.pair.lab1[2]}};
        // Checked first so that a wrong table entry shows up here and is not taken for an error in
        // the functions under test.
        EXPECT_NEAR(lcmsDE2000(c.pair), c.dE00, 5e-5) << "second reader";
        EXPECT_NEAR(deltaE2000(c.pair.lab1, c.pair.lab2), c.dE00, 5e-5) << "library";
        EXPECT_NEAR(deltaE2000(swapped.lab1, swapped.lab2), c.dE00, 5e-5) << "library, swapped";
        EXPECT_NEAR(viaDispatch(c.pair, CIF::dE2000), c.dE00, 5e-5) << "colorimetry unit";
        EXPECT_NEAR(CIF::deltaE2000(swapped.lab1, swapped.lab2), c.dE00, 5e-5) << "colorimetry unit, swapped";
    }
}

TEST(DeltaE2000, FamiliesAgreeWithEachOtherAndWithLcms)
{
    for (const LabPair& p : randomPairs(400, 2005)) {
        SCOPED_TRACE(testing::Message() << "(" << p.lab1[0] << ", " << p.lab1[1] << ", " << p.lab1[2] << ") vs ("
                                        << p.lab2[0] << ", " << p.lab2[1] << ", " << p.lab2[2] << ")");
        const double reference = lcmsDE2000(p);
        float libParts[3];
        const double lib = deltaE2000(p.lab1, p.lab2, libParts);
        double cifParts[3];
        const double cif = viaDispatch(p, CIF::dE2000, cifParts);
        // The allowance is 1e-4 up to a difference of 10 and then grows with it, to 5e-4 at 50,
        // since float rounding scales with the result.
        EXPECT_NEAR(lib, reference, 1e-4 * std::max(1.0, reference / 10));
        EXPECT_NEAR(cif, lib, 1e-4 * std::max(1.0, reference / 10));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(cifParts[i], libParts[i], 1e-4 * std::max(1.0, reference / 10)) << "component " << i;
        // The components are the weighted terms of the formula (the rotation term aside).
        const double sumSquares = libParts[0] * libParts[0] + libParts[1] * libParts[1] + libParts[2] * libParts[2];
        // The rotation term mixes chroma and hue only and cannot cancel lightness, so the
        // lightness term alone never exceeds the total.
        EXPECT_LE(std::fabs(libParts[0]), lib + 1e-4);
        EXPECT_GT(sumSquares, 0.0);
    }
}

TEST(DeltaE2000, ComponentsAreColourOneMinusColourTwo)
{
    // Both colours have the same a* and b*, so chroma and hue must contribute nothing and only the
    // sign of lightness is tested.
    const float darker[3] = {40, 20, 0}, lighter[3] = {60, 20, 0};
    float parts[3];
    deltaE2000(lighter, darker, parts);
    EXPECT_GT(parts[0], 0.0f);
    EXPECT_NEAR(parts[1], 0.0f, 1e-6);
    EXPECT_NEAR(parts[2], 0.0f, 1e-6);

    // Both lie on the positive a* axis and share hue 0, which leaves chroma as the only
    // difference.
    const float moreChroma[3] = {50, 40, 0}, lessChroma[3] = {50, 20, 0};
    deltaE2000(moreChroma, lessChroma, parts);
    EXPECT_GT(parts[1], 0.0f);

    // Colour 1 turned counter-clockwise (larger hue) from colour 2.
    const float turned[3] = {50, 20, 5}, base[3] = {50, 20, -5};
    deltaE2000(turned, base, parts);
    EXPECT_GT(parts[2], 0.0f);
    double d[3];
    viaDispatch({{50, 20, 5}, {50, 20, -5}}, CIF::dE2000, d);
    EXPECT_GT(d[2], 0.0);

    // Without the lightness weighting only the lightness term changes.
    const float a[3] = {20, 10, 10}, b[3] = {25, 12, 8};
    float weighted[3], unweighted[3];
    const float dw = deltaE2000(a, b, weighted);
    const float du = deltaE2000NoLightness(a, b, unweighted);
    EXPECT_GT(std::fabs(unweighted[0]), std::fabs(weighted[0])) << "SL > 1 away from L* 50";
    // Exact equality: chroma and hue do not depend on the lightness weighting, so both functions
    // must compute this term identically.
    EXPECT_EQ(unweighted[1], weighted[1]);
    EXPECT_GT(du, dw);
}

TEST(DeltaE, DispatchByType)
{
    // Both colours have L* 50, so type 3, which leaves out the lightness weighting, must give the
    // same published value as type 2.
    const LabPair pair1 = kSharmaPairs[0].pair;
    EXPECT_NEAR(viaDispatch(pair1, 3), 2.0425, 5e-5) << "L* 50 makes SL 1 anyway";
    EXPECT_EQ(viaDispatch(pair1, 7), viaDispatch(pair1, 2)) << "unknown types count as dE2000";
    EXPECT_EQ(viaDispatch(pair1, -1), viaDispatch(pair1, 2));
    // Exact equality holds because the pair began as float, and widening it to double for the
    // dispatcher changes no value.
    EXPECT_EQ(viaDispatch(pair1, 0), deltaE76(pair1.lab1, pair1.lab2));
    EXPECT_EQ(viaDispatch(pair1, 1), deltaE94(pair1.lab1, pair1.lab2));
    EXPECT_EQ(viaDispatch(pair1, 4), CIF::deltaECMC(pair1.lab1, pair1.lab2));

    // Equal a* and b*, so the sign of the lightness term can be checked for each type while the
    // other two stay near 0.
    const LabPair darker = {{30, 5, 5}, {80, 5, 5}};
    const LabPair same = {{53.2f, -12.5f, 33.1f}, {53.2f, -12.5f, 33.1f}};
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        // Starts at 9 so that a formula which leaves an output unwritten for identical colours
        // fails.
        double parts[3] = {9, 9, 9};
        EXPECT_NEAR(viaDispatch(same, type, parts), 0.0, 1e-6);
        for (double p : parts)
            EXPECT_NEAR(p, 0.0, 1e-6);
        // Every type gives a signed lightness term first.
        viaDispatch(darker, type, parts);
        EXPECT_LT(parts[0], 0.0);
        EXPECT_NEAR(parts[1], 0.0, 1e-5);
        EXPECT_NEAR(parts[2], 0.0, 1e-5);
    }
    // Null outputs are skipped.
    double l1[3] = {50, 0, 0}, l2[3] = {60, 0, 0};
    EXPECT_NEAR(CIF::deltaE(l1, l2, CIF::dE76), 10.0, 1e-6);
}

TEST(DeltaE, Cie76Components)
{
    struct Case {
        const char* name;
        LabPair pair;
        double dE;
        float parts[3];
    };
    // The third component is a hue difference in degrees, not a distance, so the three do not
    // combine to dE. In the second row the hues are 10 and 350, giving 10 - 350 = -340, while dE
    // is only 2 * 1.7365 = 3.473. In the last row, sqrt(10^2 + 10^2) = 14.1421.
    const Case cases[] = {
        {"opposite hues", {{50, 10, 0}, {50, -10, 0}}, 20, {0, 0, -180}},
        {"hue difference is not wrapped", {{50, 9.8481f, 1.7365f}, {50, 9.8481f, -1.7365f}}, 3.473, {0, 0, -340}},
        {"lightness and chroma", {{60, 0, 20}, {50, 0, 10}}, 14.1421f, {10, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float parts[3];
        EXPECT_NEAR(deltaE76(c.pair.lab1, c.pair.lab2, parts), c.dE, 1e-3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(parts[i], c.parts[i], 2e-3) << "component " << i;
    }
}

TEST(DeltaE, Cie94ByItsOwnConstants)
{
    // The geometric mean weighting and the 0.045 / 0.015 constants:
    // Cw = 10, dC = 0, dH^2 = 200, result sqrt(200) / 1.15.
    const LabPair p = {{50, 10, 0}, {50, 0, 10}};
    float parts[3];
    EXPECT_NEAR(deltaE94(p.lab1, p.lab2, parts), 12.298, 5e-4);
    EXPECT_NEAR(parts[0], 0, 1e-6);
    EXPECT_NEAR(parts[1], 0, 1e-5);
    // The hue term comes out positive although colour 1 has hue 0 and colour 2 hue 90, so here it
    // is a magnitude and not a signed turn.
    EXPECT_NEAR(parts[2], 12.298, 5e-4);
    EXPECT_NEAR(deltaE94(p.lab2, p.lab1), 12.298, 5e-4) << "symmetric";

    // Unequal chromas: SC uses sqrt(C1 C2) = 20, so dC / SC = 30 / 1.9.
    const LabPair q = {{50, 40, 0}, {52, 10, 0}};
    EXPECT_NEAR(deltaE94(q.lab1, q.lab2, parts), std::sqrt(4.0 + std::pow(30.0 / 1.9, 2)), 1e-4);
    EXPECT_NEAR(parts[0], -2, 1e-6);
    EXPECT_NEAR(parts[1], 30.0 / 1.9, 1e-4);
    // With the colours exchanged the total stays the same and only the sign of the chroma term
    // turns.
    EXPECT_NEAR(deltaE94(q.lab2, q.lab1, parts), std::sqrt(4.0 + std::pow(30.0 / 1.9, 2)), 1e-4);
    EXPECT_NEAR(parts[1], -30.0 / 1.9, 1e-4);
}

TEST(DeltaE, CmcAgreesWithLcmsAwayFromTheHueSeams)
{
    const LabPair golden = {{50, 10, 0}, {50, 0, 10}};
    EXPECT_NEAR(CIF::deltaECMC(golden.lab1, golden.lab2), 16.4843, 5e-4);
    // Counts the pairs that were not skipped, so that the check after the loop fails if the seam
    // filter ever drops more than a few; at least 391 of 400 must remain.
    int compared = 0;
    for (const LabPair& p : randomPairs(400, 1984)) {
        float C1, h1;
        // The hue comes back with 100 for the full circle, and the factor 3.6 turns it into
        // degrees. Only colour 1 matters, because the CMC weights are taken from it.
        CIF::abToChromaHue(p.lab1[1], p.lab1[2], C1, h1);
        h1 *= 3.6f;
        // At exactly 164 and 345 degrees this formula takes the other branch than lcms2.
        if (std::fabs(h1 - 164.0f) < 0.01f || std::fabs(h1 - 345.0f) < 0.01f)
            continue;
        SCOPED_TRACE(testing::Message() << "(" << p.lab1[0] << ", " << p.lab1[1] << ", " << p.lab1[2] << ") vs ("
                                        << p.lab2[0] << ", " << p.lab2[1] << ", " << p.lab2[2] << ")");
        const cmsCIELab a = toLcms(p.lab1), b = toLcms(p.lab2);
        // The last arguments are the lightness and chroma factors; 2 and 1 are what deltaECMC must
        // match.
        const double reference = cmsCMCdeltaE(&a, &b, 2, 1);
        float parts[3];
        const double ours = CIF::deltaECMC(p.lab1, p.lab2, parts);
        // The floor of 1e-3 holds up to a difference of 50, beyond which the relative part takes
        // over.
        EXPECT_NEAR(ours, reference, std::max(1e-3, 2e-5 * reference));
        // The outputs are the weighted terms of the result, colour 1 minus colour 2.
        EXPECT_NEAR(std::sqrt(parts[0] * parts[0] + parts[1] * parts[1] + parts[2] * parts[2]), ours,
                    std::max(1e-3, 2e-5 * ours));
        EXPECT_EQ(parts[0] < 0, p.lab1[0] < p.lab2[0]);
        ++compared;
    }
    EXPECT_GT(compared, 390);
}

TEST(DeltaE, CmcHueTermFollowsTheTurn)
{
    float parts[3];
    // The hues are about 14 and 346 degrees, so colour 1 is ahead by 28 degrees the short way
    // round. Exchanging the colours must flip the sign.
    const float turned[3] = {50, 20, 5}, base[3] = {50, 20, -5};
    CIF::deltaECMC(turned, base, parts);
    EXPECT_GT(parts[2], 0.0f);
    CIF::deltaECMC(base, turned, parts);
    EXPECT_LT(parts[2], 0.0f);
    // Across the 0/360 seam the shorter way round counts.
    const float justAbove[3] = {50, 20, 1}, justBelow[3] = {50, 20, -1};
    CIF::deltaECMC(justAbove, justBelow, parts);
    EXPECT_GT(parts[2], 0.0f);
}
