#include "engine/ColourCorrections.h"

#include "IccProfileChecks.h"
#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "engine/IccWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kChromaRange = 0.1;

CorrectionRecord correction(double L, double C, double h, double dL = 0, double dC = 0, double dh = 0)
{
    CorrectionRecord r{};
    r.L = L;
    r.C = C;
    r.h = h;
    r.a = C * std::cos(h * M_PI / 180.0);
    r.b = C * std::sin(h * M_PI / 180.0);
    r.dL = dL;
    r.dC = dC;
    r.dh = dh;
    return r;
}

struct LCh {
    double L, C, h;
};

PatchRecord patch(int row, int column, const char* control, LCh reference, LCh profile, double difference)
{
    PatchRecord p{};
    p.row = int16_t(row);
    p.column = int16_t(column);
    std::strncpy(p.control, control, kPatchControlChars);
    p.referenceL = reference.L;
    p.referenceA = reference.C * std::cos(reference.h * M_PI / 180.0);
    p.referenceB = reference.C * std::sin(reference.h * M_PI / 180.0);
    p.profileL = profile.L;
    p.profileA = profile.C * std::cos(profile.h * M_PI / 180.0);
    p.profileB = profile.C * std::sin(profile.h * M_PI / 180.0);
    p.difference = difference;
    return p;
}

// Neutral gray steps from black to white; one step is made lighter.
std::vector<CorrectionRecord> graySteps()
{
    return {correction(10, 0, 0, 1), correction(30, 0, 0, -2), correction(50, 0, 0, 6), correction(70, 0, 0, 3),
            correction(95, 0, 0, 0)};
}

// A plausible camera grid: L* along the first input, a* and b* along the
// other two, in the encoding asked for; or the same colours as XYZ.
std::vector<uint16_t> cameraGrid(int points, bool xyz, LabEncoding encoding = LabEncoding::Legacy16)
{
    std::vector<uint16_t> grid;
    for (int i0 = 0; i0 < points; ++i0)
        for (int i1 = 0; i1 < points; ++i1)
            for (int i2 = 0; i2 < points; ++i2) {
                const float half = (points - 1) / 2.0f;
                const float lab[3] = {float(i0 * 100.0 / (points - 1)), (i1 - half) * 70.0f / points,
                                      (i2 - half) * 70.0f / points};
                uint16_t node[3];
                if (xyz) {
                    float XYZ[3];
                    labToXYZ(lab, XYZ);
                    for (int c = 0; c < 3; ++c)
                        node[c] = encodeXyz16(XYZ[c] / 100.0);
                } else {
                    const double labD[3] = {lab[0], lab[1], lab[2]};
                    encodeLab16(encoding, labD, node);
                }
                grid.insert(grid.end(), node, node + 3);
            }
    return grid;
}

struct GridKind {
    const char* name;
    bool xyz;
    LabEncoding encoding;
};
const GridKind kGridKinds[] = {
    {"Lab, legacy encoding", false, LabEncoding::Legacy16},
    {"Lab, version-4 encoding", false, LabEncoding::Version4},
    {"XYZ", true, LabEncoding::Legacy16},
};

// One node's colour, decoded as the correction code reads it.
void nodeLab(const std::vector<uint16_t>& grid, size_t node, const GridKind& kind, float lab[3])
{
    const uint16_t* v = grid.data() + 3 * node;
    if (kind.xyz) {
        const float xyz[3] = {float(decodeXyz16(v[0]) * 100), float(decodeXyz16(v[1]) * 100),
                              float(decodeXyz16(v[2]) * 100)};
        xyzToLabUnclamped(xyz, lab);
    } else {
        double d[3];
        decodeLab16(kind.encoding, v, d);
        lab[0] = float(d[0]), lab[1] = float(d[1]), lab[2] = float(d[2]);
    }
}

// Six primaries 60 degrees apart (red at 30), listed out of hue order.
std::vector<CorrectionRecord> sixPrimaries()
{
    std::vector<CorrectionRecord> p;
    for (double h : {150.0, 30.0, 270.0, 90.0, 330.0, 210.0})
        p.push_back(correction(50, 60, h));
    return p;
}

// Pair i names primary i of sixPrimaries().
std::vector<PatchPair> sixPairs()
{
    std::vector<PatchPair> pairs;
    for (int i = 0; i < 6; ++i)
        pairs.push_back({int16_t(10 + i), int16_t(i)});
    return pairs;
}

PatchPair pairOfHue(double h)
{
    const auto p = sixPrimaries();
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].h == h)
            return sixPairs()[i];
    return {-1, -1};
}

} // namespace

TEST(ColourCorrections, GridWithoutCorrectionsComesBackUnchanged)
{
    for (const GridKind& kind : kGridKinds) {
        SCOPED_TRACE(kind.name);
        // Every code, not only those an encoder writes: nothing may drift.
        std::vector<uint16_t> grid(9 * 9 * 9 * 3);
        uint32_t seed = 12345;
        for (uint16_t& v : grid)
            v = uint16_t((seed = seed * 1103515245u + 12345u) >> 16);
        const std::vector<uint16_t> before = grid;
        std::vector<PatchPair> pairs = {{1, 2}, {3, 4}};
        testing::internal::CaptureStderr();
        EXPECT_EQ(ApplyCorrectionsToClut(grid, 9, kChromaRange, {}, {}, {}, pairs, kind.xyz, kind.encoding), kEngineOk);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(grid, before);
        EXPECT_EQ(pairs, (std::vector<PatchPair>{{1, 2}, {3, 4}}));
    }
}

TEST(ColourCorrections, GrayCorrectionFadesOutWithChroma)
{
    // Records at L* 20, 50 (+6) and 90. chromaRange 0.1: no gray correction
    // from C* 12.8 on, half of it at C* 6.4.
    const std::vector<CorrectionRecord> gray = {correction(20, 0, 0), correction(50, 0, 0, 6), correction(90, 0, 0)};
    struct Case {
        const char* name;
        float lab[3];
        float minL, maxL; // L* after
        bool unchanged;
    };
    const Case cases[] = {
        {"neutral node on a record takes it in full", {50, 0, 0}, 55.95f, 56.05f, false},
        {"neutral node on an unchanged record", {90, 0, 0}, 89.95f, 90.05f, false},
        {"half the chroma range: part of it", {50, 6.4f, 0}, 52.0f, 54.0f, false},
        {"just beyond 128 x range: none", {50, 12.9f, 0}, 50, 50, true},
        {"beyond the range: none", {50, 0, -40}, 50, 50, true},
    };
    for (const GridKind& kind : kGridKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            // A two-point grid: eight nodes all holding the case's colour.
            std::vector<uint16_t> grid;
            for (int n = 0; n < 8; ++n) {
                uint16_t node[3];
                if (kind.xyz) {
                    float xyz[3];
                    labToXYZ(c.lab, xyz);
                    for (int k = 0; k < 3; ++k)
                        node[k] = encodeXyz16(xyz[k] / 100.0);
                } else {
                    const double lab[3] = {c.lab[0], c.lab[1], c.lab[2]};
                    encodeLab16(kind.encoding, lab, node);
                }
                grid.insert(grid.end(), node, node + 3);
            }
            const std::vector<uint16_t> before = grid;
            std::vector<PatchPair> pairs;
            testing::internal::CaptureStderr();
            ASSERT_EQ(ApplyCorrectionsToClut(grid, 2, kChromaRange, gray, {}, {}, pairs, kind.xyz, kind.encoding),
                      kEngineOk);
            testing::internal::GetCapturedStderr();
            if (c.unchanged) {
                EXPECT_EQ(grid, before);
                continue;
            }
            // Any node but the first and the last (the device's black and
            // white, which corrections leave alone).
            float lab[3];
            nodeLab(grid, 3, kind, lab);
            EXPECT_GE(lab[0], c.minL);
            EXPECT_LE(lab[0], c.maxL);
        }
    }
}

TEST(ColourCorrections, GrayRecordsInEitherOrderGiveTheSameGrid)
{
    std::vector<CorrectionRecord> whiteToBlack = graySteps();
    std::reverse(whiteToBlack.begin(), whiteToBlack.end());
    for (const GridKind& kind : kGridKinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint16_t> original = cameraGrid(9, kind.xyz, kind.encoding);
        std::vector<uint16_t> up = original, down = original;
        std::vector<PatchPair> pairs;
        testing::internal::CaptureStderr();
        ASSERT_EQ(ApplyCorrectionsToClut(up, 9, kChromaRange, graySteps(), {}, {}, pairs, kind.xyz, kind.encoding),
                  kEngineOk);
        ASSERT_EQ(ApplyCorrectionsToClut(down, 9, kChromaRange, whiteToBlack, {}, {}, pairs, kind.xyz, kind.encoding),
                  kEngineOk);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(up, original) << "the gray steps change the neutral nodes";
        EXPECT_EQ(down, up);

        // The neutral node at L* 50 (first input 4 of 8, the others centred)
        // takes the +6 of its gray step.
        float lab[3];
        nodeLab(up, (4 * 9 + 4) * 9 + 4, kind, lab);
        EXPECT_NEAR(lab[0], 56.0, 0.05);
    }
}

void setNodeLab(std::vector<uint16_t>& grid, size_t node, std::array<float, 3> lab, const GridKind& kind)
{
    if (kind.xyz) {
        float xyz[3];
        labToXYZ(lab.data(), xyz);
        for (int c = 0; c < 3; ++c)
            grid[3 * node + size_t(c)] = encodeXyz16(xyz[c] / 100.0);
    } else {
        const double d[3] = {lab[0], lab[1], lab[2]};
        encodeLab16(kind.encoding, d, &grid[3 * node]);
    }
}

// The neutral nodes of cameraGrid(9): L* 0, 12.5 ... 100 along the first
// input, the other two centred.
size_t neutralNode(int step)
{
    return size_t((step * 9 + 4) * 9 + 4);
}

TEST(ColourCorrections, GrayStepsCorrectedPastEachOtherKeepTheirOrder)
{
    // The gray at 37.5 lifted to 55, the one at 50 lowered to 45: the
    // lighter one would end darker.
    const std::vector<CorrectionRecord> crossing = {correction(20, 0, 0), correction(37.5, 0, 0, 17.5),
                                                    correction(50, 0, 0, -5), correction(90, 0, 0)};
    for (const GridKind& kind : kGridKinds) {
        SCOPED_TRACE(kind.name);
        std::vector<uint16_t> grid = cameraGrid(9, kind.xyz, kind.encoding);
        std::vector<PatchPair> pairs;
        testing::internal::CaptureStderr();
        ASSERT_EQ(ApplyCorrectionsToClut(grid, 9, kChromaRange, crossing, {}, {}, pairs, kind.xyz, kind.encoding),
                  kEngineOk);
        testing::internal::GetCapturedStderr();
        float previous = -1.0f;
        for (int step = 0; step < 9; ++step) {
            float lab[3];
            nodeLab(grid, neutralNode(step), kind, lab);
            EXPECT_GE(lab[0], previous - 0.01f) << "step " << step;
            previous = lab[0];
        }
    }
}

TEST(ColourCorrections, DeviceBlackAndWhiteStayAndCorrectionsFadeBeyondTheChart)
{
    // The chart's patches span L* 25 to 75 as the profile shows them; every
    // gray step is lifted by 4.
    const std::vector<CorrectionRecord> gray = {correction(25, 0, 0, 4), correction(50, 0, 0, 4),
                                                correction(75, 0, 0, 4)};
    const std::vector<PatchRecord> chart = {patch(3, 0, "N", {29, 0, 0}, {25, 0, 0}, 4),
                                            patch(3, 5, "N", {79, 0, 0}, {75, 0, 0}, 4),
                                            patch(0, 0, "I", {5, 0, 0}, {5, 0, 0}, 0)}; // ignored: no bound
    for (const GridKind& kind : kGridKinds) {
        SCOPED_TRACE(kind.name);
        // Every node neutral, so that the gray steps reach the device's
        // black and white too.
        std::vector<uint16_t> original = cameraGrid(9, kind.xyz, kind.encoding);
        for (size_t node = 0; node < original.size() / 3; ++node) {
            float lab[3];
            nodeLab(original, node, kind, lab);
            setNodeLab(original, node, {lab[0], 0.0f, 0.0f}, kind);
        }
        std::vector<uint16_t> full = original, faded = original;
        std::vector<PatchPair> pairs;
        testing::internal::CaptureStderr();
        ASSERT_EQ(ApplyCorrectionsToClut(full, 9, kChromaRange, gray, {}, {}, pairs, kind.xyz, kind.encoding),
                  kEngineOk);
        ASSERT_EQ(ApplyCorrectionsToClut(faded, 9, kChromaRange, gray, {}, chart, pairs, kind.xyz, kind.encoding),
                  kEngineOk);
        testing::internal::GetCapturedStderr();

        const size_t last = original.size() - 3;
        for (const std::vector<uint16_t>* grid : {&full, &faded}) {
            EXPECT_TRUE(std::equal(original.begin(), original.begin() + 3, grid->begin())) << "device black moved";
            EXPECT_TRUE(std::equal(original.begin() + long(last), original.end(), grid->begin() + long(last)))
                << "device white moved";
        }
        auto lift = [&](const std::vector<uint16_t>& grid, int step) {
            float before[3], after[3];
            nodeLab(original, neutralNode(step), kind, before);
            nodeLab(grid, neutralNode(step), kind, after);
            return after[0] - before[0];
        };
        // Inside the chart's span in full; beyond it in part: 12.5 lies half
        // way from device black (0) to the darkest patch (25), 87.5 half way
        // from the lightest (75) to device white (100).
        EXPECT_NEAR(lift(faded, 4), lift(full, 4), 0.02);
        for (int step : {1, 7}) {
            SCOPED_TRACE(step);
            EXPECT_GT(lift(full, step), 0.5f);
            EXPECT_NEAR(lift(faded, step) / lift(full, step), 0.5, 0.05);
        }
    }
}

// L* of a neutral node as the ramp test reads it.
double neutralL(const std::vector<uint16_t>& grid, int step, const GridKind& kind)
{
    float lab[3];
    nodeLab(grid, neutralNode(step), kind, lab);
    return lab[0];
}

void setNodeL(std::vector<uint16_t>& grid, size_t node, float L, const GridKind& kind)
{
    float lab[3];
    nodeLab(grid, node, kind, lab);
    setNodeLab(grid, node, {L, lab[1], lab[2]}, kind);
}

// A ramp of cameraGrid(9) as grid coordinates: along the first input, the
// other two at `at` (4, 4: the neutral axis).
GridRamp axisAt(double at = 4.0)
{
    GridRamp ramp;
    for (int v = 0; v <= 255; ++v)
        ramp.push_back({v * 8.0 / 255.0, at, at});
    return ramp;
}

// The nodes of cameraGrid(9) along the first input at 8, 8 (a* and b* 31).
size_t chromaticNode(int step)
{
    return size_t((step * 9 + 8) * 9 + 8);
}

TEST(ColourCorrections, RampKeepsItsLightnessOrderAndAsMuchOfTheCorrectionsAsItAllows)
{
    for (const GridKind& kind : kGridKinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint16_t> pristine = cameraGrid(9, kind.xyz, kind.encoding);
        // Corrections: the gray at step 5 (62.5) lifted by 20, above the
        // next step (75), and so a chromatic colour on the second ramp at
        // step 3; a node off both ramps lifted as well; step 2 (25) lowered
        // by 5, which breaks nothing.
        std::vector<uint16_t> grid = pristine;
        setNodeL(grid, neutralNode(5), 82.5f, kind);
        setNodeL(grid, chromaticNode(3), 60.0f, kind);
        const size_t offRamp = size_t((5 * 9 + 0) * 9 + 0);
        float lab[3];
        nodeLab(pristine, offRamp, kind, lab);
        setNodeL(grid, offRamp, lab[0] + 20.0f, kind);
        setNodeL(grid, neutralNode(2), 20.0f, kind);
        const std::vector<uint16_t> corrected = grid;

        ASSERT_EQ(KeepRampLightnessOrder(grid, pristine, 9, {axisAt(), axisAt(8.0)}, kind.xyz, kind.encoding),
                  kEngineOk);
        auto chromaticL = [&](int step) {
            nodeLab(grid, chromaticNode(step), kind, lab);
            return lab[0];
        };
        for (int step = 1; step < 9; ++step) {
            EXPECT_GE(neutralL(grid, step, kind), neutralL(grid, step - 1, kind) - 0.06) << "step " << step;
            EXPECT_GE(chromaticL(step), chromaticL(step - 1) - 0.06) << "chromatic step " << step;
        }
        EXPECT_GT(chromaticL(3), 37.5f) << "the chromatic colour keeps part of its lift";
        // Half of the lift is taken back, not all of it.
        EXPECT_GT(neutralL(grid, 5, kind), 70.0);
        EXPECT_LE(neutralL(grid, 5, kind), 75.06);
        EXPECT_NEAR(neutralL(grid, 2, kind), 20.0, 0.02);
        EXPECT_TRUE(std::equal(grid.begin() + long(3 * offRamp), grid.begin() + long(3 * offRamp + 3),
                               corrected.begin() + long(3 * offRamp)))
            << "a node the ramp does not pass keeps its correction";

        // A ramp that falls as the profile made it is no fault of the
        // corrections: they stay.
        std::vector<uint16_t> fallingPristine = pristine;
        setNodeL(fallingPristine, neutralNode(6), 60.0f, kind);
        std::vector<uint16_t> kept = fallingPristine;
        setNodeL(kept, neutralNode(3), 40.0f, kind);
        const std::vector<uint16_t> asGiven = kept;
        ASSERT_EQ(KeepRampLightnessOrder(kept, fallingPristine, 9, {axisAt()}, kind.xyz, kind.encoding),
                  kEngineOk);
        EXPECT_EQ(kept, asGiven);

        // In a Lab grid only the lightness of a correction is halved: a
        // colour's a* and b* corrections on the ramp stay whole.
        if (!kind.xyz) {
            std::vector<uint16_t> turned = pristine;
            nodeLab(pristine, chromaticNode(3), kind, lab);
            const float moved[3] = {60.0f, lab[1] + 6.0f, lab[2] - 6.0f};
            setNodeLab(turned, chromaticNode(3), {moved[0], moved[1], moved[2]}, kind);
            ASSERT_EQ(KeepRampLightnessOrder(turned, pristine, 9, {axisAt(8.0)}, kind.xyz, kind.encoding),
                      kEngineOk);
            nodeLab(turned, chromaticNode(3), kind, lab);
            EXPECT_LT(lab[0], 59.0f) << "the lift is halved";
            EXPECT_NEAR(lab[1], moved[1], 0.02);
            EXPECT_NEAR(lab[2], moved[2], 0.02);
        }
    }

    std::vector<uint16_t> grid = cameraGrid(9, true), shortGrid(9 * 9 * 9 * 3 - 1);
    const std::vector<uint16_t> before = grid;
    EXPECT_EQ(KeepRampLightnessOrder(grid, shortGrid, 9, {axisAt()}, true), kEngineFailed);
    EXPECT_EQ(KeepRampLightnessOrder(grid, before, 1, {axisAt()}, true), kEngineFailed);
    EXPECT_EQ(grid, before);
}

// A correction that takes a colour beyond what an XYZ grid holds (X below
// 0) gives up chroma at its hue: clipped X alone turned the blue-green of
// hue 200 by 5 degrees towards green.
TEST(ColourCorrections, ChromaBeyondWhatTheGridHoldsIsGivenUpAtItsHue)
{
    std::vector<CorrectionRecord> primaries;
    for (double h : {20.0, 80.0, 140.0, 200.0, 260.0, 320.0})
        primaries.push_back(correction(30, 117, h, 0, h == 200.0 ? 60 : 0));
    for (const GridKind& kind : kGridKinds) {
        if (!kind.xyz)
            continue;
        SCOPED_TRACE(kind.name);
        std::vector<uint16_t> grid;
        for (int n = 0; n < 8; ++n) {
            const size_t at = grid.size();
            grid.resize(at + 3);
            setNodeLab(grid, n, {30.0f, -110.0f, -40.0f}, kind);
        }
        std::vector<PatchPair> pairs = sixPairs();
        testing::internal::CaptureStderr();
        ASSERT_EQ(ApplyCorrectionsToClut(grid, 2, kChromaRange, {}, primaries, {}, pairs, kind.xyz, kind.encoding),
                  kEngineOk);
        testing::internal::GetCapturedStderr();
        float lab[3];
        nodeLab(grid, 3, kind, lab);
        const double chroma = std::hypot(lab[1], lab[2]);
        const double hue = std::atan2(lab[2], lab[1]) * 180.0 / M_PI + 360.0;
        EXPECT_GT(chroma, 125.0) << "the correction adds chroma";
        EXPECT_NEAR(hue, 200.0, 0.5);
        EXPECT_NEAR(lab[0], 30.0, 0.1);
    }
}

TEST(ColourCorrections, PrimaryTableFromTheGivenRecords)
{
    // Other than six primaries: one record each, in the given order, no
    // anchors, pairs as they were.
    const std::vector<CorrectionRecord> three = {correction(50, 40, 200, 2, 10, 5), correction(60, 50, 30),
                                                 correction(70, 0, 120, 0, 5)};
    const std::vector<PatchRecord> patches = {patch(0, 0, "N", {50, 40, 50}, {50, 30, 50}, 20)};
    std::vector<PatchPair> pairs = {{7, 7}};
    LChCorrectionTable table;
    ASSERT_EQ(BuildPrimaryCorrectionTable(three, patches, pairs, true, table), kEngineOk);
    EXPECT_EQ(table.primaryCount, 3);
    EXPECT_EQ(table.localCount, 0);
    EXPECT_EQ(pairs, (std::vector<PatchPair>{{7, 7}}));
    struct Row {
        float source, dL, ratio, target, targetC;
    };
    const Row expected[] = {{200, 2, 50.0f / 40, 205, 50}, {30, 0, 1, 30, 50}, {120, 0, 1, 120, 5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float* r = table.records[i];
        EXPECT_EQ(r[0], -1.0f);
        EXPECT_EQ(r[1], -1.0f);
        EXPECT_FLOAT_EQ(r[kPrimarySourceHue], expected[i].source);
        EXPECT_FLOAT_EQ(r[kPrimaryLightnessDiff], expected[i].dL);
        EXPECT_FLOAT_EQ(r[kPrimaryChromaRatio], expected[i].ratio) << "an achromatic primary keeps ratio 1";
        EXPECT_FLOAT_EQ(r[kPrimaryTargetHue], expected[i].target);
        EXPECT_EQ(r[kPrimaryPower], 2.0f);
        EXPECT_FLOAT_EQ(r[kPrimaryTargetChroma], expected[i].targetC);
    }

    // More than twenty: the first twenty.
    std::vector<CorrectionRecord> many;
    for (int i = 0; i < 25; ++i)
        many.push_back(correction(50, 40, i * 10));
    ASSERT_EQ(BuildPrimaryCorrectionTable(many, patches, pairs, true, table), kEngineOk);
    EXPECT_EQ(table.primaryCount, 20);
    EXPECT_FLOAT_EQ(table.records[19][kPrimarySourceHue], 190);
}

TEST(ColourCorrections, SixPrimariesGetOneAnchorPerSector)
{
    // Sectors (reference hue): 0 (40, 80], 1 (100, 140], 2 (160, 200],
    // 3 (220, 260], 4 (280, 320], 5 (340, 380] across the seam.
    const std::vector<PatchRecord> patches = {
        patch(0, 0, "N", {50, 55, 60}, {48, 50, 58}, 3),      // sector 0
        patch(0, 1, "N", {50, 55, 70}, {48, 50, 66}, 3),      // as different: the first stays
        patch(0, 2, "N", {50, 55, 120}, {50, 55, 120}, 0),    // no difference never wins
        patch(0, 3, "N", {20, 55, 180}, {18, 50, 178}, 5),    // too dark for sector 2
        patch(0, 4, "N", {50, 10, 240}, {48, 8, 238}, 5),     // too little chroma for sector 3
        patch(0, 5, "IGN", {50, 55, 300}, {48, 50, 296}, 9),  // ignored in grids
        patch(0, 6, "N", {50, 55, 300}, {48, 50, 298}, 2),    // sector 4
        patch(1, 2, "N", {50, 55, 359}, {47, 50, 2}, 4),      // sector 5, profile hue past the seam
    };
    const char* const expectedLines =
        "Color 0, A1: LCH = 50.0, 55.0, 60.0\n"
        "no color found\n"
        "no color found\n"
        "no color found\n"
        "Color 4, A7: LCH = 50.0, 55.0, 300.0\n"
        "Color 5, B3: LCH = 50.0, 55.0, 359.0\n";

    std::vector<PatchPair> pairs = sixPairs();
    LChCorrectionTable table;
    testing::internal::CaptureStderr();
    ASSERT_EQ(BuildPrimaryCorrectionTable(sixPrimaries(), patches, pairs, true, table), kEngineOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedLines);

    // The seam's anchor goes in front of red, its target hue the short way
    // round (-1, not 359); every other record follows in hue order.
    struct Row {
        float source, target;
    };
    const Row expected[] = {{2, -1}, {30, 30}, {58, 60}, {90, 90}, {150, 150},
                            {210, 210}, {270, 270}, {298, 300}, {330, 330}};
    ASSERT_EQ(table.primaryCount, 9);
    EXPECT_EQ(table.localCount, 0);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(table.records[i][kPrimarySourceHue], expected[i].source, 1e-3);
        EXPECT_NEAR(table.records[i][kPrimaryTargetHue], expected[i].target, 1e-3);
        EXPECT_EQ(table.records[i][kPrimaryPower], 2.0f);
    }
    // The anchor of sector 0: reference minus profile.
    EXPECT_NEAR(table.records[2][kPrimaryLightnessDiff], 2, 1e-4);
    EXPECT_NEAR(table.records[2][kPrimaryChromaRatio], 55.0 / 50, 1e-5);
    EXPECT_NEAR(table.records[2][kPrimaryTargetChroma], 55, 1e-4);

    const std::vector<PatchPair> expectedPairs = {pairOfHue(30), {0, 0}, pairOfHue(90), pairOfHue(150),
                                                  pairOfHue(210), pairOfHue(270), {0, 6}, pairOfHue(330), {1, 2}};
    EXPECT_EQ(pairs, expectedPairs);

    // Without skipping, the ignored patch is sector 4's anchor.
    pairs = sixPairs();
    testing::internal::CaptureStderr();
    ASSERT_EQ(BuildPrimaryCorrectionTable(sixPrimaries(), patches, pairs, false, table), kEngineOk);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pairs[6], (PatchPair{0, 5}));
}

TEST(ColourCorrections, AnchorAfterTheLastPrimaryTurnsTheShortWay)
{
    // The profile puts the patch just below the seam, its reference lies just
    // past it: the target hue continues beyond 360 instead of turning back.
    const std::vector<PatchRecord> patches = {patch(2, 0, "N", {50, 55, 3}, {49, 52, 350}, 4)};
    std::vector<PatchPair> pairs = sixPairs();
    LChCorrectionTable table;
    testing::internal::CaptureStderr();
    ASSERT_EQ(BuildPrimaryCorrectionTable(sixPrimaries(), patches, pairs, true, table), kEngineOk);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(table.primaryCount, 7);
    EXPECT_NEAR(table.records[6][kPrimarySourceHue], 350, 1e-3);
    EXPECT_NEAR(table.records[6][kPrimaryTargetHue], 363, 1e-3);
    EXPECT_EQ(pairs.back(), (PatchPair{2, 0}));

    // A colour at the anchor's source hue moves by 13 degrees, not by -347.
    float lab[3] = {49, float(52 * std::cos(350 * M_PI / 180)), float(52 * std::sin(350 * M_PI / 180))};
    ASSERT_TRUE(InterpolateHueCorrection(lab, table));
    const double h = std::atan2(lab[2], lab[1]) * 180 / M_PI;
    EXPECT_NEAR(h < 0 ? h + 360 : h, 3, 0.01);
}

TEST(ColourCorrections, SixPrimariesWithoutSixPairsChangeNothing)
{
    const std::vector<CorrectionRecord> gray = graySteps();
    for (size_t count : {size_t(0), size_t(5), size_t(7)}) {
        SCOPED_TRACE(count);
        std::vector<PatchPair> pairs = sixPairs();
        pairs.resize(count, {9, 9});

        std::vector<uint16_t> grid = cameraGrid(5, false);
        const std::vector<uint16_t> gridBefore = grid;
        EXPECT_EQ(ApplyCorrectionsToClut(grid, 5, kChromaRange, gray, sixPrimaries(), {}, pairs, false),
                  kEngineFailed);
        EXPECT_TRUE(pairs.empty());
        EXPECT_EQ(grid, gridBefore);

        pairs = sixPairs();
        pairs.resize(count, {9, 9});
        std::vector<float> map = {0, 1, 1};
        EXPECT_EQ(BuildCorrectedHueSatMap(map, 60, 21, 1, kChromaRange, 0, gray, sixPrimaries(), {}, pairs),
                  kEngineFailed);
        EXPECT_TRUE(pairs.empty());
        EXPECT_EQ(map, (std::vector<float>{0, 1, 1}));
    }
}

TEST(ColourCorrections, RefusesGridsAndMapsOfImpossibleSize)
{
    std::vector<PatchPair> pairs;
    std::vector<uint16_t> shortGrid(5 * 5 * 5 * 3 - 1, 0x8000);
    const std::vector<uint16_t> before = shortGrid;
    EXPECT_EQ(ApplyCorrectionsToClut(shortGrid, 5, kChromaRange, graySteps(), {}, {}, pairs, false), kEngineFailed);
    EXPECT_EQ(ApplyCorrectionsToClut(shortGrid, 0, kChromaRange, graySteps(), {}, {}, pairs, false), kEngineFailed);
    EXPECT_EQ(shortGrid, before);

    struct Dims {
        uint8_t hue, sat, val;
    };
    for (const Dims d : {Dims{0, 21, 1}, Dims{60, 1, 1}, Dims{60, 0, 1}, Dims{60, 21, 0}}) {
        SCOPED_TRACE(std::to_string(d.hue) + " x " + std::to_string(d.sat) + " x " + std::to_string(d.val));
        std::vector<float> map = {0, 1, 1};
        EXPECT_EQ(BuildCorrectedHueSatMap(map, d.hue, d.sat, d.val, kChromaRange, 0, graySteps(), {}, {}, pairs),
                  kEngineFailed);
        EXPECT_EQ(map, (std::vector<float>{0, 1, 1}));
    }
}

namespace {

struct MapEntry {
    float hueShift, satScale, valScale;
};

MapEntry mapEntry(const std::vector<float>& map, int hueDivs, int satDivs, int v, int u, int s)
{
    const size_t i = 3 * ((size_t(v) * hueDivs + u) * satDivs + s);
    return {map[i], map[i + 1], map[i + 2]};
}

void hsvLab(float H, float S, float V, float lab[3])
{
    const float hsv[3] = {H, S, V};
    float xyz[3];
    hsvToXYZ(hsv, xyz, false);
    xyzToLabUnclamped(xyz, lab);
}

} // namespace

TEST(HueSatMap, WithoutCorrectionsEveryEntryIsNeutral)
{
    struct Case {
        uint8_t hue, sat, val;
    };
    for (const Case c : {Case{60, 21, 1}, Case{12, 5, 3}}) {
        SCOPED_TRACE(std::to_string(c.hue) + " x " + std::to_string(c.sat) + " x " + std::to_string(c.val));
        std::vector<float> map;
        std::vector<PatchPair> pairs;
        testing::internal::CaptureStderr();
        ASSERT_EQ(BuildCorrectedHueSatMap(map, c.hue, c.sat, c.val, kChromaRange, 0, {}, {}, {}, pairs), kEngineOk);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(map.size(), size_t(c.hue) * c.sat * c.val * 3);
        for (int v = 0; v < c.val; ++v)
            for (int u = 0; u < c.hue; ++u)
                for (int s = 0; s < c.sat; ++s) {
                    const MapEntry e = mapEntry(map, c.hue, c.sat, v, u, s);
                    const bool black = c.val > 1 && v == 0;
                    if (s == 0 || black) { // no hue to shift, no saturation to scale
                        EXPECT_EQ(e.hueShift, 0.0f);
                        EXPECT_EQ(e.satScale, 1.0f);
                    } else {
                        EXPECT_NEAR(e.hueShift, 0, 0.05) << v << " " << u << " " << s;
                        EXPECT_NEAR(e.satScale, 1, 1e-3) << v << " " << u << " " << s;
                    }
                    if (c.val == 1 || black)
                        EXPECT_EQ(e.valScale, 1.0f);
                    else
                        EXPECT_NEAR(e.valScale, 1, 1e-3) << v << " " << u << " " << s;
                }
    }
}

TEST(HueSatMap, PrimaryHueShiftLandsOnItsTarget)
{
    // Primaries at the map's own nodes (S 0.5, V 0.5), one of them turned by
    // 10 degrees of Lab hue.
    const int hueDivs = 60, satDivs = 5, valDivs = 3;
    std::vector<CorrectionRecord> primaries;
    for (float H : {0.0f, 60.0f, 120.0f, 180.0f, 240.0f, 300.0f}) {
        float lab[3], C, h;
        hsvLab(H, 0.5f, 0.5f, lab);
        labToLCh(lab[1], lab[2], C, h);
        primaries.push_back(correction(lab[0], C, h, 0, 0, H == 120.0f ? 10 : 0));
    }
    std::vector<PatchPair> pairs = sixPairs();
    std::vector<float> map;
    testing::internal::CaptureStderr();
    ASSERT_EQ(BuildCorrectedHueSatMap(map, hueDivs, satDivs, valDivs, kChromaRange, 0, {}, primaries, {}, pairs),
              kEngineOk);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pairs.size(), 6u) << "no patches, so no anchors";

    struct Case {
        const char* name;
        float H;
        double dh; // Lab hue turn expected of the node
    };
    const Case cases[] = {{"the turned primary", 120, 10}, {"an unchanged primary", 0, 0},
                          {"another unchanged primary", 240, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the node from its entry through the colour library gives
        // the corrected colour.
        const MapEntry e = mapEntry(map, hueDivs, satDivs, 1, int(c.H / 6), 2);
        float before[3], after[3];
        hsvLab(c.H, 0.5f, 0.5f, before);
        hsvLab(c.H + e.hueShift, 0.5f * e.satScale, 0.5f * e.valScale, after);
        const double hBefore = std::atan2(before[2], before[1]) * 180 / M_PI;
        const double hAfter = std::atan2(after[2], after[1]) * 180 / M_PI;
        EXPECT_NEAR(std::remainder(hAfter - hBefore, 360.0), c.dh, 0.05);
        EXPECT_NEAR(after[0], before[0], 0.05);
        EXPECT_NEAR(std::hypot(after[1], after[2]), std::hypot(before[1], before[2]), 0.05);
    }
}

TEST(HueSatMap, GrayCorrectionAndChromaReduction)
{
    // A gray step on the map's middle gray, 4 lighter.
    float mid[3];
    hsvLab(0, 0, 0.5f, mid);
    const std::vector<CorrectionRecord> gray = {correction(mid[0], 0, 0, 4)};
    float lighter[3] = {mid[0] + 4, 0, 0}, xyzMid[3], xyzLighter[3];
    labToXYZ(mid, xyzMid);
    labToXYZ(lighter, xyzLighter);

    const int hueDivs = 6, satDivs = 21, valDivs = 3; // S steps of 0.05, V 0, 0.5, 1
    struct Case {
        const char* name;
        double reduction;
        int u, s;
        MapEntry expected;
    };
    const Case cases[] = {
        {"neutral: lighter as the gray step asks", 0, 0, 0, {0, 1, xyzLighter[1] / xyzMid[1]}},
        {"saturated: untouched", 0, 2, 20, {0, 1, 1}},
        {"reduction: low chroma loses a tenth", 0.1, 2, 1, {0, 0.9f, 1}},
        {"reduction: higher chroma keeps it", 0.1, 2, 4, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> map;
        std::vector<PatchPair> pairs;
        testing::internal::CaptureStderr();
        ASSERT_EQ(BuildCorrectedHueSatMap(map, hueDivs, satDivs, valDivs, kChromaRange, c.reduction,
                                          c.reduction > 0 ? std::vector<CorrectionRecord>{} : gray, {}, {}, pairs),
                  kEngineOk);
        testing::internal::GetCapturedStderr();
        const MapEntry e = mapEntry(map, hueDivs, satDivs, 1, c.u, c.s);
        EXPECT_NEAR(e.hueShift, c.expected.hueShift, 0.05);
        EXPECT_NEAR(e.satScale, c.expected.satScale, 2e-3);
        EXPECT_NEAR(e.valScale, c.expected.valScale, 2e-3);
    }
}

TEST(ColourCorrections, CorrectedCameraProfileReadsRightInLcms)
{
    // A version-2 'mft2' camera profile with a neutral ramp (L* along the
    // first input), corrected and written again.
    ModelOwner o;
    IccWriter w;
    o.model.deviceSpace = sigRGB;
    o.model.connectionSpace = sigLab;
    o.model.profileClass = iccSignature("scnr");
    o.model.a2b0Lut.type = iccSignature("mft2");
    o.model.a2b0AllocGrid = 1;
    std::strcpy(o.model.description, "Corrected");
    ASSERT_EQ(InitIccWriter(&w, &o.model, true), 0);
    const float white[3] = {0.9642f, 1.0f, 0.8249f};
    std::memcpy(o.model.mediaWhite, white, sizeof white);
    LutRecord& lut = o.model.a2b0Lut;
    ASSERT_EQ(lut.gridPoints, 33);
    const size_t values = size_t(lut.gridBytes) / 2;
    std::vector<uint16_t> grid(values);
    for (size_t n = 0; n < values / 3; ++n) {
        const double lab[3] = {double(n / (33 * 33)) * 100.0 / 32, 0, 0};
        encodeLab16(LabEncoding::Legacy16, lab, grid.data() + 3 * n);
    }
    // Gray steps of a chart: white and black kept, the middle 5 lighter.
    const std::vector<CorrectionRecord> gray = {correction(96, 0, 0), correction(50, 0, 0, 5),
                                                correction(3, 0, 0)};
    std::vector<PatchPair> pairs;
    ASSERT_EQ(ApplyCorrectionsToClut(grid, 33, kChromaRange, gray, {}, {}, pairs, false), kEngineOk);
    std::memcpy(lut.grid, grid.data(), values * 2);

    std::vector<uint8_t> buffer(600000);
    uint32_t size = uint32_t(buffer.size());
    ASSERT_EQ(WriteIccProfile(&w, "ignored.icc", iccSignature("tSRO"), "c", nullptr, nullptr, false, false, false,
                              buffer.data(), &size),
              0);
    const QByteArray profile(reinterpret_cast<const char*>(buffer.data()), int(size));

    struct Case {
        const char* name;
        double device[3];
        double L;
    };
    const Case cases[] = {
        {"white stays L* 100", {1, 1, 1}, 100},
        {"the middle gray step is 5 lighter", {0.5, 0.5, 0.5}, 55},
        {"black stays black", {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double lab[3];
        ASSERT_TRUE(lcmsEvaluate(profile, c.device, lab));
        EXPECT_NEAR(lab[0], c.L, 0.1);
        EXPECT_NEAR(lab[1], 0, 0.1);
        EXPECT_NEAR(lab[2], 0, 0.1);
    }
}
