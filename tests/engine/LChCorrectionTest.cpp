#include "engine/LChCorrection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Primary {
    float sourceHue, targetHue, chromaRatio, lightnessDiff, targetChroma, power;
};

LChCorrectionTable primaryTable(const std::vector<Primary>& primaries)
{
    LChCorrectionTable table;
    std::memset(&table, 0, sizeof table);
    for (size_t i = 0; i < primaries.size(); ++i) {
        float* r = table.records[i];
        const Primary& p = primaries[i];
        r[0] = r[1] = -1.0f;
        r[kPrimarySourceHue] = p.sourceHue;
        r[kPrimaryTargetHue] = p.targetHue;
        r[kPrimaryChromaRatio] = p.chromaRatio;
        r[kPrimaryLightnessDiff] = p.lightnessDiff;
        r[kPrimaryTargetChroma] = p.targetChroma;
        r[kPrimaryPower] = p.power;
    }
    table.primaryCount = int16_t(primaries.size());
    return table;
}

// Six primaries 60 degrees apart that change nothing, except as a case edits them.
std::vector<Primary> neutralPrimaries()
{
    std::vector<Primary> p;
    for (float h : {20.0f, 80.0f, 140.0f, 200.0f, 260.0f, 320.0f})
        p.push_back({h, h, 1.0f, 0.0f, 60.0f, 1.0f});
    return p;
}

struct LCh {
    float L, C, h;
};

LCh correct(LCh in, const LChCorrectionTable& table, bool dcp = false)
{
    const float rad = float(M_PI / 180.0);
    float lab[3] = {in.L, in.C * std::cos(in.h * rad), in.C * std::sin(in.h * rad)};
    if (dcp)
        ApplyDcpLChCorrections(lab, table);
    else
        ApplyLChCorrections(lab, table);
    float h = std::atan2(lab[2], lab[1]) / rad;
    if (h < 0)
        h += 360.0f;
    return {lab[0], std::hypot(lab[1], lab[2]), h};
}

} // namespace

TEST(LChCorrection, PrimaryCircleMovesHueChromaAndLightness)
{
    struct Case {
        const char* name;
        std::vector<Primary> primaries;
        LCh in;
        LCh expected;
    };
    std::vector<Case> cases;
    auto edit = [](int index, Primary p) {
        std::vector<Primary> primaries = neutralPrimaries();
        primaries[size_t(index)] = p;
        return primaries;
    };
    const auto yellowMoved = edit(1, {80, 90, 1, 0, 60, 1});
    const auto redMoved = edit(0, {20, 30, 1, 0, 60, 1});
    cases.push_back({"a table without changes keeps the colour", neutralPrimaries(), {50, 40, 123}, {50, 40, 123}});
    cases.push_back({"on a primary's source hue: its shift in full", yellowMoved, {50, 40, 80}, {50, 40, 90}});
    cases.push_back({"halfway to the next primary: half the shift", yellowMoved, {50, 40, 110}, {50, 40, 115}});
    // Across the seam the circle continues: red at 20 is also red at 380, magenta at 320 also at -40.
    cases.push_back({"just below 360, moved by red across the seam", redMoved, {50, 40, 350}, {50, 40, 355}});
    cases.push_back({"just above 0, moved by red", redMoved, {50, 40, 5}, {50, 40, 12.5f}});
    cases.push_back({"chroma ratio and lightness with power 1", edit(0, {20, 30, 1.2f, 6, 60, 1}),
                     {50, 30, 20}, {53, 36, 30}}); // L += 30 x 6 / 60, C x 1.2
    // The power is that of the primary above the hue (yellow here).
    auto redChangedYellowPower2 = edit(0, {20, 30, 1.2f, 6, 60, 1});
    redChangedYellowPower2[1].power = 2;
    cases.push_back({"power 2 damps the chroma change below the target chroma", redChangedYellowPower2,
                     {50, 30, 20}, {53, 31.5f, 30}}); // 30 + (30/60)^2 x 6
    // Beyond the target chroma a power's change stops growing: twice as
    // saturated takes the lightness change once (not 12, as with power 1).
    cases.push_back({"power 1 beyond the target chroma", edit(0, {20, 30, 1.2f, 6, 60, 1}), {50, 120, 20},
                     {62, 144, 30}});
    cases.push_back({"power 2 beyond the target chroma", redChangedYellowPower2, {50, 120, 20}, {56, 144, 30}});
    // Seven primaries: the circle closes after the seventh (at 310 + 50), not after the sixth.
    std::vector<Primary> seven;
    for (float h : {10.0f, 60.0f, 110.0f, 160.0f, 210.0f, 260.0f})
        seven.push_back({h, h, 1, 0, 60, 1});
    seven.push_back({310, 320, 1, 0, 60, 1});
    cases.push_back({"seven primaries", seven, {50, 40, 340}, {50, 40, 345}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LCh out = correct(c.in, primaryTable(c.primaries));
        EXPECT_NEAR(out.L, c.expected.L, 1e-3);
        EXPECT_NEAR(out.C, c.expected.C, 1e-3);
        EXPECT_NEAR(out.h, c.expected.h, 1e-3);
    }
}

TEST(LChCorrection, LocalCorrectionActsInsideItsBox)
{
    LChCorrectionTable table;
    std::memset(&table, 0, sizeof table);
    auto setBox = [&table](float startHue, float endHue) {
        float* r = table.records[kLChFirstLocalRecord];
        r[kLocalCentreL] = 50; r[kLocalCentreC] = 40; r[kLocalCentreHue] = 100;
        r[kLocalTargetL] = 55; r[kLocalTargetC] = 50; r[kLocalTargetHue] = 110;
        r[kLocalMinL] = 30; r[kLocalMinC] = 20; r[kLocalStartHue] = startHue;
        r[kLocalMaxL] = 70; r[kLocalMaxC] = 60; r[kLocalEndHue] = endHue;
        table.localCount = 1;
    };
    struct Case {
        const char* name;
        float startHue, endHue;
        LCh in, expected;
    };
    const Case cases[] = {
        {"centre: full shift", 80, 120, {50, 40, 100}, {55, 50, 110}},
        {"chroma halfway below the centre: half the chroma shift", 80, 120, {50, 30, 100}, {55, 35, 110}},
        {"lightness halfway above the centre: half the lightness shift", 80, 120, {60, 40, 100}, {62.5f, 50, 110}},
        {"hue outside the box", 80, 120, {50, 40, 130}, {50, 40, 130}},
        {"chroma outside the box", 80, 120, {50, 65, 100}, {50, 65, 100}},
        {"box across 0 degrees, hue above the start", 350, 10, {50, 40, 355}, {55, 50, 5}},
        {"box across 0 degrees, hue below the end", 350, 10, {50, 40, 5}, {55, 50, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBox(c.startHue, c.endHue);
        const LCh out = correct(c.in, table);
        EXPECT_NEAR(out.L, c.expected.L, 1e-3);
        EXPECT_NEAR(out.C, c.expected.C, 1e-3);
        EXPECT_NEAR(std::remainder(out.h - c.expected.h, 360.0f), 0.0f, 1e-3);
    }
}

TEST(LChCorrection, ClipsChromaAndOnlyTheIccFormClipsAB)
{
    const auto table = primaryTable({{20, 20, 10, 0, 60, 1}, {80, 80, 1, 0, 60, 1}, {200, 200, 1, 0, 60, 1}});
    const float rad = float(M_PI / 180.0);
    const float c = 181.0f; // 30 x 10 clipped
    float lab[3] = {50, 30 * std::cos(20 * rad), 30 * std::sin(20 * rad)};
    float dcp[3] = {lab[0], lab[1], lab[2]};
    ApplyLChCorrections(lab, table);
    ApplyDcpLChCorrections(dcp, table);
    EXPECT_FLOAT_EQ(lab[1], 128.0f);
    EXPECT_NEAR(lab[2], c * std::sin(20 * rad), 1e-3);
    EXPECT_NEAR(dcp[1], c * std::cos(20 * rad), 1e-3);
    EXPECT_NEAR(dcp[2], c * std::sin(20 * rad), 1e-3);
}

TEST(LChCorrection, DegenerateTablesGiveFiniteColours)
{
    // Two primaries sharing one target hue, and a primary with target chroma 0:
    // the divisions of the interpolation have nothing to divide by.
    const LChCorrectionTable tables[] = {
        primaryTable({{20, 50, 1.5f, 5, 60, 1}, {80, 50, 1.5f, 5, 60, 1}, {200, 200, 1, 0, 60, 1}}),
        primaryTable({{20, 20, 1.5f, 5, 0, 2}, {80, 80, 1.5f, 5, 0, 2}, {200, 200, 1, 0, 0, 2}}),
    };
    for (const auto& table : tables) {
        for (float h = 0; h < 360; h += 7.5f) {
            const LCh out = correct({50, 40, h}, table);
            ASSERT_TRUE(std::isfinite(out.L) && std::isfinite(out.C) && std::isfinite(out.h)) << "hue " << h;
        }
    }
}
