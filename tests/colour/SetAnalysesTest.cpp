#include "colour/ColourConversions.h"
#include "colour/PrivateWorkingFolder.h"
#include "colour/SetAnalyses.h"

#include "ColourTestHelpers.h"
#include "MeasurementTestSets.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> controls(const MeasurementSet* set)
{
    std::vector<std::string> out;
    for (int i = 0; i < set->sampleCount; ++i)
        out.emplace_back(set->samples[i].control);
    return out;
}

std::vector<std::string> names(const MeasurementSet* set)
{
    std::vector<std::string> out;
    for (int i = 0; i < set->sampleCount; ++i)
        out.emplace_back(set->samples[i].name);
    return out;
}

// A 256-entry curve and its inverse, released at the end of the test.
struct CurvePair {
    ToneCurve curve{};
    ToneCurve inverted{};
    CurvePair()
    {
        ResultCode rc = resultSuccess;
        initDefaultToneCurve(&curve, 256, &rc);
        initDefaultToneCurve(&inverted, 256, &rc);
    }
    ~CurvePair()
    {
        freeToneCurve(&curve);
        freeToneCurve(&inverted);
    }
};

bool allFinite(TestSet& set)
{
    for (int i = 0; i < set->sampleCount; ++i)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(set[i].XYZ[c]) || !std::isfinite(set[i].Lab[c]) || !std::isfinite(set[i].device[c]))
                return false;
    return true;
}

} // namespace

TEST(SetAnalyses, AlignsByLocation)
{
    const struct {
        const char* name;
        std::vector<const char*> a, b;
        ResultCode rc;
        std::vector<std::string> kept;
    } cases[] = {
        {"an extra sample in between", {"A1", "A2", "A3", "B1"}, {"A1", "A3", "B1"}, resultSuccess, {"A1", "A3", "B1"}},
        {"extra samples at the end", {"A1", "A2", "A3"}, {"A1", "A2"}, resultSuccess, {"A1", "A2"}},
        {"the reference has more", {"A1", "A2"}, {"A1", "A2", "A3"}, errCountMismatch, {"A1", "A2"}},
        {"a location that never comes", {"A1", "A2", "A3"}, {"A1", "C7"}, errCountMismatch, {"A1"}},
        {"numbers compare as numbers", {"A01", "A2"}, {"A1", "A02"}, resultSuccess, {"A01", "A2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet a, b;
        ASSERT_EQ(allocSamples(a.get(), int(c.a.size())), resultSuccess);
        ASSERT_EQ(allocSamples(b.get(), int(c.b.size())), resultSuccess);
        for (size_t i = 0; i < c.a.size(); ++i)
            std::strcpy(a[int(i)].name, c.a[i]);
        for (size_t i = 0; i < c.b.size(); ++i)
            std::strcpy(b[int(i)].name, c.b[i]);
        EXPECT_EQ(alignSamplesByLocation(a.get(), b.get()), c.rc);
        EXPECT_EQ(names(a.get()), c.kept);
    }
}

TEST(SetAnalyses, CopiesDeviceValuesAndRoles)
{
    TestSet device, measured;
    fillPair(device, measured, sigRGB, {{"LC", {250, 251, 252}, {96, 0, 0}}, {"N", {10, 20, 30}, {20, 5, 5}}});
    std::strcpy(measured[1].control, "");
    EXPECT_EQ(copyDeviceValues(device.get(), measured.get()), resultSuccess);
    EXPECT_EQ(measured->deviceSpace, sigRGB);
    EXPECT_EQ(measured->measurementSpace, sigLab);
    EXPECT_EQ(measured->deviceChannels, 3);
    EXPECT_STREQ(measured[1].control, "N");
    EXPECT_FLOAT_EQ(measured[1].device[2], 30.0f);
    EXPECT_EQ(countWhitePatches(measured.get()), 1);
    EXPECT_FALSE(isNeutralRGBSet(device.get()));

    TestSet shorter;
    ASSERT_EQ(allocSamples(shorter.get(), 1), resultSuccess);
    EXPECT_EQ(copyDeviceValues(device.get(), shorter.get()), errCountMismatch);
}

TEST(SetAnalyses, WhitePatchesWarnOnASpreadAbove2point5)
{
    const struct {
        float second;
        ResultCode rc;
    } cases[] = {{97.6f, warnWhiteSpread}, {97.5f, resultSuccess}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        TestSet device, measured, white;
        fillPair(device, measured, sigRGB,
                 {{"LC", {240, 241, 242}, {95, 0, 0}}, {"N", {1, 2, 3}, {50, 10, 10}}, {"LC1", {250, 250, 250}, {c.second, 1, 1}}});
        EXPECT_EQ(extractWhitePatches(device.get(), measured.get(), white.get()), c.rc);
        ASSERT_EQ(white->sampleCount, 2);
        EXPECT_EQ(white->measurementSpace, sigLab);
        EXPECT_EQ(white[1].sampleId, 1);
        EXPECT_FLOAT_EQ(white[1].Lab[0], c.second);
        EXPECT_FLOAT_EQ(white[0].device[2], 242.0f);
    }
    TestSet device, measured, white;
    fillPair(device, measured, sig7CLR, {{"LC", {1, 2, 3}, {95, 0, 0}}});
    EXPECT_EQ(extractWhitePatches(device.get(), measured.get(), white.get()), errUnsupported);
}

TEST(SetAnalyses, PrimariesFollowTheLetterOrder)
{
    const struct {
        const char* name;
        std::vector<const char*> controls;
        std::vector<std::string> order;
    } cases[] = {
        {"seven", {"PM", "PB", "N", "PC", "PG", "PY", "PO", "PR"}, {"PR", "PO", "PY", "PG", "PC", "PB", "PM"}},
        {"six", {"PM", "PB", "PC", "PG", "PY", "PR"}, {"PR", "PY", "PG", "PC", "PB", "PM"}},
        {"three primaries all found", {"PB", "LC", "PG", "PR"}, {"PR", "PG", "PB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TestPatch> patches;
        for (size_t i = 0; i < c.controls.size(); ++i)
            patches.push_back({c.controls[i], {float(i), float(i), float(i)}, {40.0f + float(i), 1, 2}});
        TestSet device, measured, primaries;
        fillPair(device, measured, sigRGB, patches);
        ASSERT_EQ(extractPrimaryPatches(device.get(), measured.get(), primaries.get()), resultSuccess);
        EXPECT_EQ(controls(primaries.get()), c.order);
        for (int i = 0; i < primaries->sampleCount; ++i) {
            const int source = primaries[i].name[1] - '1';
            EXPECT_FLOAT_EQ(primaries[i].Lab[0], 40.0f + float(source)) << "Lab of the sample with the same index";
            EXPECT_FLOAT_EQ(primaries[i].device[0], float(source));
        }
    }
}

TEST(SetAnalyses, GrayAxisOfACmySetIsOnAnRgbScaleSortedByLightness)
{
    TestSet device, measured, gray;
    fillPair(device, measured, sigCMY,
             {{"GB", {50, 50, 50}, {50, 0, 0}},
              {"LC", {0, 0, 0}, {95, 1, 1}},
              {"GB", {20, 20, 20}, {80, 0, 0}},
              {"BK", {100, 100, 100}, {10, 0, 0}},
              {"N", {10, 60, 0}, {60, 40, 40}}});
    ASSERT_EQ(extractGrayAxis(device.get(), measured.get(), gray.get(), true), resultSuccess);
    ASSERT_EQ(gray->sampleCount, 4);
    EXPECT_EQ(controls(gray.get()), (std::vector<std::string>{"LC", "GB", "GB", "BK"}));
    const float expectedDevice[4] = {255.0f, 255.0f - 2.55f * 20, 255.0f - 2.55f * 50, 0.0f};
    const float expectedL[4] = {95, 80, 50, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(gray[i].device[0], expectedDevice[i], 1e-3) << i;
        EXPECT_FLOAT_EQ(gray[i].Lab[0], expectedL[i]) << i;
    }

    TestSet unsupported;
    fillPair(device, measured, sig4CLR, {});
    EXPECT_EQ(extractGrayAxis(device.get(), measured.get(), unsupported.get(), false), errUnsupported);
}

TEST(SetAnalyses, NeutralPatchesByStoredChroma)
{
    TestSet device, measured, neutral;
    fillPair(device, measured, sigRGB,
             {{"N", {1, 1, 1}, {50, 2, -2}}, {"N", {2, 2, 2}, {50, 2.1f, 0}}, {"N", {3, 3, 3}, {70, -1, 1}}});
    ASSERT_EQ(extractNeutralPatches(device.get(), measured.get(), neutral.get(), 2.0f), resultSuccess);
    EXPECT_EQ(names(neutral.get()), (std::vector<std::string>{"P1", "P3"}));
}

TEST(SetAnalyses, GrayToneCurves)
{
    CurvePair pair;
    TestSet device, measured;
    fillPair(device, measured, sigRGB, {{"GB", {100, 100, 100}, {40, 0, 0}}, {"GB", {100, 100, 100}, {41, 0, 0}}});
    EXPECT_EQ(grayToneCurve(device.get(), &pair.curve, &pair.inverted, false), errFile) << "one shared level";

    // More gray levels than a curve has points: the curve keeps 101, ends included.
    std::vector<TestPatch> wedge;
    for (int i = 0; i < 150; ++i)
        wedge.push_back({"GB", {float(i), float(i), float(i)}, {float(i) / 1.5f, 0, 0}});
    TestSet steps, stepsMeasured;
    fillPair(steps, stepsMeasured, sigRGB, wedge);
    ASSERT_EQ(grayToneCurve(steps.get(), &pair.curve, &pair.inverted, false), resultSuccess);
    ASSERT_EQ(pair.curve.pointCount, 101);
    EXPECT_FLOAT_EQ(pair.curve.pointX[100], 149 / 2.55f);
    EXPECT_FLOAT_EQ(pair.inverted.pointY[100], 149 / 2.55f);
    for (int j = 0; j < 256; ++j)
        ASSERT_EQ(pair.inverted.table16[255 - j], pair.curve.table16[j]) << j;

    // Steps listed from light to dark, walked from the end, start at (0, 0).
    TestSet axis, axisMeasured;
    fillPair(axis, axisMeasured, sigRGB,
             {{"LC", {255, 255, 255}, {96, 0, 0}}, {"GB", {128, 128, 128}, {50, 0, 0}}, {"N", {200, 10, 10}, {40, 60, 30}},
              {"BK", {5, 5, 5}, {3, 0, 0}}});
    ASSERT_EQ(grayToneCurve(axis.get(), &pair.curve, &pair.inverted, true), resultSuccess);
    ASSERT_EQ(pair.curve.pointCount, 4);
    const float xs[4] = {0, 5 / 2.55f, 128 / 2.55f, 255 / 2.55f};
    const float ys[4] = {0, 3, 50, 96};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(pair.curve.pointX[i], xs[i]) << i;
        EXPECT_FLOAT_EQ(pair.curve.pointY[i], ys[i]) << i;
        EXPECT_FLOAT_EQ(pair.inverted.pointX[i], ys[i]) << i;
    }
}

TEST(SetAnalyses, LinRegFitsAPowerLaw)
{
    std::vector<TestPatch> patches;
    for (int level : {255, 200, 150, 100, 60, 30, 10})
        patches.push_back({"GB", {float(level), float(level), float(level)},
                           {2.0f * std::pow(level / 2.55f, 0.8f), 0, 0}});
    TestSet device, measured;
    fillPair(device, measured, sigRGB, patches);
    CurvePair pair;
    testing::internal::CaptureStderr();
    const ResultCode rc = linReg(device.get(), &pair.curve, &pair.inverted);
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rc, resultSuccess);
    EXPECT_NE(printed.find("linReg: y =   2.000 * x ^   0.800"), std::string::npos) << printed;
    ASSERT_EQ(pair.curve.pointCount, 7);
    EXPECT_FLOAT_EQ(pair.curve.pointX[6], 100.0f);
    EXPECT_NEAR(pair.curve.pointY[6], 2.0 * std::pow(100.0, 0.8), 1e-3);

    std::ifstream log(workingFilePath("logGray.txt"));
    std::stringstream lines;
    lines << log.rdbuf();
    EXPECT_EQ(lines.str().substr(0, 20), "0\t100.000\t 79.621\n1\t") << lines.str();

    TestSet flat, flatMeasured;
    fillPair(flat, flatMeasured, sigRGB, {{"GB", {100, 100, 100}, {40, 0, 0}}});
    EXPECT_EQ(linReg(flat.get(), &pair.curve, &pair.inverted), warnWhiteSpread) << "levels without spread";
    TestSet dark, darkMeasured;
    fillPair(dark, darkMeasured, sigRGB, {{"GB", {0, 0, 0}, {0, 0, 0}}});
    EXPECT_EQ(linReg(dark.get(), &pair.curve, &pair.inverted), errFile) << "no positive point";
}

namespace {

// A chart with a white, a black, a brighter specular patch marked ignore and a colour.
void fillChart(TestSet& device, TestSet& measured)
{
    fillPair(device, measured, sigRGB,
             {{"N", {120, 80, 60}, {55, 20, 25}},
              {"LC", {240, 238, 235}, {92, -1, 3}},
              {"BK", {12, 11, 10}, {8, 0, 1}},
              {"I", {255, 255, 255}, {99, 0, 0}}});
}

} // namespace

TEST(SetAnalyses, MapWhiteAndBlackWithoutSwitchOnlyReportsWhiteAndBlack)
{
    TestSet device, measured, before;
    fillChart(device, measured);
    ASSERT_EQ(copyMeasurementSet(measured.get(), before.get()), resultSuccess);
    ScanPrefs prefs{};
    ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
    const float d50[3] = {96.422f, 100.0f, 82.521f};
    EXPECT_TRUE(triplesNear(prefs.whiteXYZ, d50, 0));
    float black[3];
    labToXYZ(measured[2].Lab, black);
    EXPECT_TRUE(triplesNear(prefs.blackXYZ, black, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&measured[i], &before[i], sizeof(MeasurementSample)), 0) << i;
}

TEST(SetAnalyses, MapInXYZBringsTheWhiteToItsLightness)
{
    const struct {
        const char* name;
        float lightness;
        bool maintainHue;
    } cases[] = {{"run", 100.0f, true}, {"options file", 98.0f, true}, {"per channel", 100.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet device, measured;
        fillChart(device, measured);
        ScanPrefs prefs{};
        prefs.map_in_XYZ = 1;
        prefs.map_white_maintain_hue = c.maintainHue;
        prefs.whiteLightness = c.lightness;
        ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
        EXPECT_NEAR(measured[1].Lab[0], c.lightness, 0.01);
        if (!c.maintainHue) {
            EXPECT_NEAR(measured[1].Lab[1], 0.0, 0.01);
            EXPECT_NEAR(measured[1].Lab[2], 0.0, 0.01);
        }
        float lab[3];
        xyzToLab(measured[0].XYZ, lab);
        EXPECT_TRUE(triplesNear(measured[0].Lab, lab, 0)) << "Lab follows the mapped XYZ";
        EXPECT_TRUE(allFinite(measured));
    }
}

TEST(SetAnalyses, MappingsRefuseAWhiteTheyCannotDivideBy)
{
    const TestPatch nothing = {"N", {20, 20, 20}, {0, 0, 0}};
    const struct {
        const char* name;
        bool rgb;
        void (*set)(ScanPrefs&);
        std::vector<TestPatch> patches;
    } cases[] = {
        {"black offset equal to the white", false,
         [](ScanPrefs& p) {
             p.map_in_XYZ = 1;
             p.map_black_maintain_hue = 1;
             p.whiteLightness = 100;
         },
         {{"LC", {240, 240, 240}, {50, 0, 0}}, {"I", {255, 255, 255}, {99, 0, 0}}}},
        {"white without lightness in Lab", false, [](ScanPrefs& p) { p.map_in_LAB = 1; }, {nothing, nothing}},
        {"white without colour, relative", false, [](ScanPrefs& p) { p.map_relative = 1; }, {nothing, nothing}},
        {"white device level zero", true,
         [](ScanPrefs& p) { p.whiteLevels[0] = p.whiteLevels[1] = p.whiteLevels[2] = 255; },
         {{"LC", {0, 240, 240}, {92, 1, 3}}, {"BK", {12, 11, 10}, {8, 0, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet device, measured, before;
        fillPair(device, measured, sigRGB, c.patches);
        ASSERT_EQ(copyMeasurementSet(measured.get(), before.get()), resultSuccess);
        ScanPrefs prefs{};
        c.set(prefs);
        const ResultCode rc = c.rgb ? mapWhiteRGB(device.get(), measured.get(), &prefs)
                                    : mapWhiteAndBlack(device.get(), measured.get(), &prefs);
        EXPECT_EQ(rc, errWrongColorSpace);
        EXPECT_TRUE(allFinite(measured));
        for (int i = 0; i < measured->sampleCount; ++i)
            EXPECT_EQ(std::memcmp(&measured[i], &before[i], sizeof(MeasurementSample)), 0) << i;
    }
}

TEST(SetAnalyses, MapWhiteRGBScalesDeviceAndColourToTheWhite)
{
    TestSet device, measured;
    fillChart(device, measured);
    ScanPrefs prefs{};
    prefs.whiteLevels[0] = prefs.whiteLevels[1] = prefs.whiteLevels[2] = 255.0f;
    const float whiteXYZ[3] = {measured[1].XYZ[0], measured[1].XYZ[1], measured[1].XYZ[2]};
    ASSERT_EQ(mapWhiteRGB(device.get(), measured.get(), &prefs), resultSuccess);
    const float d50[3] = {96.422f, 100.0f, 82.521f};
    EXPECT_TRUE(triplesNear(measured[1].XYZ, d50, 1e-3));
    const float white255[3] = {255, 255, 255};
    EXPECT_TRUE(triplesNear(device[1].device, white255, 1e-3));
    EXPECT_TRUE(triplesNear(measured[1].device, white255, 1e-3));
    const float whiteRGB[3] = {240, 238, 235};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(prefs.whiteXYZ[c], 100.0f * whiteXYZ[c] / d50[c] * whiteRGB[c] / 255.0f, 1e-3);
}

TEST(SetAnalyses, GamutExcess)
{
    TestSet set;
    ASSERT_EQ(allocSamples(set.get(), 1), resultSuccess);
    set->deviceSpace = sigRGB;
    set[0].device[0] = 200;
    set[0].device[1] = 60;
    set[0].device[2] = 60;
    const float colour[3] = {200, 60, 60};
    EXPECT_EQ(gamutExcess(set.get(), colour), -1.0f) << "no table";
    ASSERT_EQ(buildGamutTable(set.get()), resultSuccess);
    EXPECT_EQ(gamutExcess(set.get(), colour), 0.0f) << "inside the table";
    const float gray[3] = {20, 20, 200};
    uint16_t H, S, L;
    rgb16ToHSL16(20 * 257, 20 * 257, 200 * 257, H, S, L);
    EXPECT_NEAR(gamutExcess(set.get(), gray), (S * 100.0f / 65535.0f + 1.0f) / 100.0f, 1e-6) << "an empty cell";
}

TEST(SetAnalyses, MappingSwitchesTakeTheirOwnWhite)
{
    const float d50[3] = {96.422f, 100.0f, 82.521f};
    {
        SCOPED_TRACE("relative");
        TestSet device, measured;
        fillChart(device, measured);
        const float white[3] = {measured[1].XYZ[0], measured[1].XYZ[1], measured[1].XYZ[2]};
        ScanPrefs prefs{};
        prefs.map_relative = 1;
        ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
        EXPECT_TRUE(triplesNear(measured[1].XYZ, d50, 1e-3));
        const float wn[3] = {white[0] / d50[0], white[1] / d50[1], white[2] / d50[2]};
        EXPECT_TRUE(triplesNear(prefs.whiteXYZ, wn, 1e-6));
    }
    {
        SCOPED_TRACE("chromaticity");
        TestSet device, measured;
        fillChart(device, measured);
        const float white[3] = {measured[1].XYZ[0], measured[1].XYZ[1], measured[1].XYZ[2]};
        ScanPrefs prefs{};
        prefs.mapChromaticity = 1;
        ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
        float x, y, Y;
        xyzToxyY(measured[1].XYZ[0], measured[1].XYZ[1], measured[1].XYZ[2], x, y, Y);
        EXPECT_NEAR(x, 0.3457, 1e-5);
        EXPECT_NEAR(y, 0.3585, 1e-5);
        EXPECT_NEAR(Y, white[1], 1e-4);
        EXPECT_TRUE(triplesNear(prefs.whiteXYZ, white, 0));
    }
    {
        SCOPED_TRACE("lightness");
        TestSet device, measured;
        fillChart(device, measured);
        ScanPrefs prefs{};
        prefs.map_in_LAB = 1;
        ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
        EXPECT_NEAR(measured[1].Lab[0], 100.0, 1e-4);
        EXPECT_NEAR(measured[0].Lab[0], 55.0 * 100.0 / 92.0, 1e-4);
        EXPECT_TRUE(allFinite(measured));
    }
    {
        SCOPED_TRACE("white anchors");
        TestSet device, measured;
        fillChart(device, measured);
        ScanPrefs prefs{};
        prefs.map_in_XYZ = 1;
        prefs.addWhiteAnchors = 1;
        ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
        ASSERT_EQ(device->sampleCount, 6);
        ASSERT_EQ(measured->sampleCount, 6);
        const float half[3] = {247.5f, 246.5f, 245.0f};
        EXPECT_TRUE(triplesNear(device[4].device, half, 1e-4));
        EXPECT_EQ(device[5].device[0], 255.0f);
        EXPECT_EQ(device[5].device[3], -1.0f);
        EXPECT_NEAR(measured[1].Lab[0], 100.0, 0.01) << "anchors map the white to L* 100";
    }
}

// The white levels bring the white's device values to the levels (255), not
// 255 times beyond them; a white forced to L* 98 is the alternative to the
// anchors above the white, not applied on top of them.
TEST(SetAnalyses, WhiteLevelsForcedWhiteAndAnchorsTogether)
{
    const float s = 255.0f / 240.0f; // the white's largest channel to 255
    const float f98 = 255.0f / 249.0f;
    struct Case {
        const char* name;
        bool levels, force98, anchors;
        float whiteDevice[3], otherDevice[3];
        float whiteL;
        int count;
    };
    const Case cases[] = {
        {"levels", true, false, false, {255, 238 * s, 235 * s}, {120 * s, 80 * s, 60 * s}, 92, 4},
        {"levels with the white forced", true, true, false, {255, 255, 255}, {120 * f98, 80 * f98, 60 * f98}, 98, 4},
        {"forced white and anchors", false, true, true, {240, 238, 235}, {120, 80, 60}, 100, 6},
        {"levels, forced white and anchors", true, true, true, {255, 238 * s, 235 * s}, {120 * s, 80 * s, 60 * s}, 100,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet device, measured;
        fillChart(device, measured);
        ScanPrefs prefs{};
        prefs.map_in_XYZ = 1;
        prefs.map_white_maintain_hue = 1;
        prefs.whiteLightness = 92.0f; // the white's own: no scaling unless forced or anchored
        prefs.whiteLevels[0] = prefs.whiteLevels[1] = prefs.whiteLevels[2] = 255.0f;
        prefs.levelsGiven = c.levels;
        prefs.forceWhite98 = c.force98;
        prefs.addWhiteAnchors = c.anchors;
        ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
        ASSERT_EQ(device->sampleCount, c.count);
        EXPECT_TRUE(triplesNear(device[1].device, c.whiteDevice, 1e-3));
        EXPECT_TRUE(triplesNear(device[0].device, c.otherDevice, 1e-3));
        if (c.levels) {
            EXPECT_TRUE(triplesNear(measured[0].device, c.otherDevice, 1e-3)) << "the measured set follows";
        }
        EXPECT_NEAR(measured[1].Lab[0], c.whiteL, 0.01);
        for (int i = 0; i < device->sampleCount; ++i)
            for (int k = 0; k < 3 && std::strcmp(device[i].control, "I") != 0; ++k)
                EXPECT_LE(device[i].device[k], 255.0f + 1e-3f) << i;
        if (c.anchors) {
            const float half[3] = {(c.whiteDevice[0] + 255) / 2, (c.whiteDevice[1] + 255) / 2,
                                   (c.whiteDevice[2] + 255) / 2};
            EXPECT_TRUE(triplesNear(device[4].device, half, 1e-3)) << "halfway from the white to full scale";
            // Brighter than the white (whose L* is 100), so compared by Y.
            EXPECT_GT(measured[5].XYZ[1], measured[4].XYZ[1]);
            EXPECT_GT(measured[4].XYZ[1], measured[1].XYZ[1]);
        }
        EXPECT_TRUE(allFinite(measured));
    }
}

// A CMYK chart whose zero-ink white is not its brightest patch: the factors
// follow the brightest, which lands on the target lightness.
TEST(SetAnalyses, MapInXYZFollowsABrighterPatchThanTheWhite)
{
    TestSet device, measured;
    fillPair(device, measured, sigCMYK,
             {{"LC", {0, 0, 0, 0}, {90, 0, 2}}, {"N", {0, 0, 5, 0}, {94, -1, 5}}, {"N", {100, 100, 100, 100}, {5, 0, 0}}});
    ScanPrefs prefs{};
    prefs.map_in_XYZ = 1;
    prefs.whiteLightness = 98.0f;
    ASSERT_EQ(mapWhiteAndBlack(device.get(), measured.get(), &prefs), resultSuccess);
    EXPECT_NEAR(measured[1].Lab[0], 98.0, 0.01);
    EXPECT_LT(measured[0].Lab[0], 98.0f);
    float black[3];
    const float blackLab[3] = {5, 0, 0};
    labToXYZ(blackLab, black);
    EXPECT_TRUE(triplesNear(prefs.blackXYZ, black, 1e-5)) << "the most ink is the black";
}
