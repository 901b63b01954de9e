#include "views/QuickProfilePreparation.h"
#include "views/k4_ImagePatchGridWidget.h"

#include "ChartViewFixtures.h"
#include "tests/engine/SyntheticChart.h"

#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include <QSignalSpy>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <deque>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;
constexpr int kOrvalRGB = 4;
constexpr int kColumns = 6, kRows = 4, kCell = 30;

// The chart view with its quick preview opened for the tests.
class PreviewView : public k4_ImagePatchGridWidget {
public:
    using k4_ImagePatchGridWidget::quickToMonitorMatch;
};

// A job over the 24 patches of the synthetic ColorChecker chart (controls,
// XYZ references), its shot drawn from the patches' device values.
struct PreviewScene {
    SyntheticChart chart = makeSyntheticChart(24);
    FakeChartJob job;
    PreviewView view;
    std::unique_ptr<RawImage> shot;
    QPixmap pixmap;

    PreviewScene()
    {
        std::vector<ChartPatch> patches;
        for (int i = 0; i < chart.count(); ++i)
            patches.push_back({QString::fromStdString(chart.controls[size_t(i)]), 0, 0, 0});
        loadChart(job.target, kColumns, patches);
        for (int i = 0; i < chart.count(); ++i)
            job.target.patch(i)->setXYZReference(chart.xyz[size_t(3 * i)], chart.xyz[size_t(3 * i + 1)],
                                                 chart.xyz[size_t(3 * i + 2)]);
        job.target.setScale(0.8); // patches of 80 % of their cells
        placeGridOverCells(job.grid, kColumns, kRows, kCell);
        shot = drawnShot(kColumns, kRows, kCell, [this](int c, int r) { return device(c + kColumns * r); });
        job.chart.reset(RawImage::clone(shot.get()));
        pixmap = displayPixmapOf(*shot);
        view.setWidth(kColumns * kCell);
        view.setHeight(kRows * kCell);
        view.setDefaultRGBProfilePath(tSRO_builtInProfilePath(kOrvalRGB));
        view.setJob(&job);
        view.setPixmap(&pixmap, shot.get());
        grab(view);
        job.grid.setLayout(kRows, kColumns, 1.0);
    }

    std::array<uint16_t, 3> device(int i) const
    {
        std::array<uint16_t, 3> v{};
        for (size_t c = 0; c < 3; ++c)
            v[c] = uint16_t(std::lround(chart.rgb[size_t(3 * i) + c] / 255 * 65535));
        return v;
    }
};

// Answers from a queue of averages with a profile lcms2 can open.
struct ScriptedEngine {
    std::deque<float> averages;
    int calls = 0;
    std::vector<k4_QuickProfileRequest> requests;

    k4_QuickProfileBuilder builder()
    {
        return [this](const k4_QuickProfileRequest& r) {
            ++calls;
            requests.push_back(r);
            k4_QuickProfileResult result;
            const ProfilePtr srgb(tSRO_createSRGBProfile());
            result.profile = srgb->data();
            result.code = 0;
            result.meanDeltaE = averages.empty() ? 1.0f : averages.front();
            if (!averages.empty())
                averages.pop_front();
            result.maxDeltaE = result.meanDeltaE * 2;
            return result;
        };
    }
};

// A target of `count` patches in one row with the given controls and white values.
struct PatchValues {
    const char* control;
    double L;
    std::array<double, 3> chart;
    std::array<double, 3> white;
};

void loadValues(Target& target, const std::vector<PatchValues>& values)
{
    std::vector<ChartPatch> patches;
    for (const PatchValues& v : values)
        patches.push_back({QString::fromLatin1(v.control), v.L, 0, 0});
    loadChart(target, int(values.size()), patches);
    for (size_t i = 0; i < values.size(); ++i) {
        Patch* p = target.patch(int32_t(i));
        p->setChannelCount(3);
        for (uint32_t c = 0; c < 3; ++c) {
            p->setChartValue(c, values[i].chart[c]);
            p->setWhiteValue(c, values[i].white[c]);
        }
    }
}

// A context that changes no value: factors and scale 1, no curve, no shading.
QcEvaluationContext plainContext()
{
    QcEvaluationContext context;
    context.channelFactors.fill(1.0);
    return context;
}

} // namespace

TEST(QuickProfilePreparation, WhiteLevelIsTheBrightestWhiteOfTheFirstChannelHoldingIt)
{
    const struct {
        const char* name;
        std::vector<PatchValues> patches;
        double level;
        int channel;
    } cases[] = {
        {"largest in channel 1", {{"N", 50, {}, {100 * 257, 200 * 257, 150 * 257}}, {"N", 50, {}, {0, 120 * 257, 0}}}, 200, 1},
        {"a tie goes to the first channel", {{"N", 50, {}, {180 * 257, 180 * 257, 10}}}, 180, 0},
        {"all zero", {{"N", 50, {}, {0, 0, 0}}}, 0, 0},
        {"excluded patches do not count", {{"I", 50, {}, {250 * 257, 0, 0}}, {"N", 50, {}, {0, 0, 90 * 257}}}, 90, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target target;
        loadValues(target, c.patches);
        const WhiteLevel w = findWhiteLevel(target);
        EXPECT_DOUBLE_EQ(w.level, c.level);
        EXPECT_EQ(w.channel, c.channel);
    }
}

TEST(QuickProfilePreparation, GrayBalanceLooksAtTheBestPatchesThereAre)
{
    const std::array<double, 3> grey{30000, 30000, 30000};
    const struct {
        const char* name;
        std::vector<PatchValues> patches;
        GrayBalanceSelection selection;
        bool found;
    } cases[] = {
        {"gray-balance patches first", {{"GBW", 90, grey, {}}, {"LC", 95, grey, {}}, {"GB", 50, grey, {}}},
         GrayBalanceSelection::GrayBalancePatches, true},
        {"then bright uniformity patches", {{"LC", 60, grey, {}}, {"GB", 50, {0, 0, 0}, {}}},
         GrayBalanceSelection::BrightUniformity, true},
        {"dark uniformity patches do not count", {{"LC", 59, grey, {}}, {"GB", 50, grey, {}}},
         GrayBalanceSelection::AllNeutral, true},
        {"a channel summing to 0", {{"GB", 50, {30000, 0, 30000}, {}}}, GrayBalanceSelection::AllNeutral, false},
        {"no neutral patch at all", {{"N", 50, grey, {}}}, GrayBalanceSelection::AllNeutral, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target target;
        loadValues(target, c.patches);
        EXPECT_EQ(grayBalanceSelection(target), c.selection);
        EXPECT_EQ(grayBalanceFound(target, plainContext()), c.found);
    }
}

TEST(QuickProfilePreparation, ExposureWhiteAndDeviceValuesFollowFactorCurveAndScale)
{
    Target target;
    loadValues(target, {{"N", 50, {200 * 257, 100 * 257, 50 * 257}, {}},
                        {"I", 50, {250 * 257, 250 * 257, 250 * 257}, {}},
                        {"LC", 95, {150 * 257, 210 * 257, 60 * 257}, {}}});
    QcEvaluationContext context = plainContext();
    EXPECT_DOUBLE_EQ(exposureWhite(target, context), 210) << "the excluded patch does not count";
    context.channelFactors[0] = 1.2;
    EXPECT_DOUBLE_EQ(exposureWhite(target, context), 240);
    tSRO_Spline1 curve;
    curve.addPoint(0, 0);
    curve.addPoint(0.5, 0.7);
    curve.addPoint(1, 1);
    curve.calculate();
    context.filmCurveSpline = &curve;
    EXPECT_DOUBLE_EQ(exposureWhite(target, context), curve.getValue(240 / 255.0) * 255);

    // Device values: factor, then at most 1, curve, exposure scale, at most 1.
    context.filmCurveSpline = nullptr;
    context.exposureScale = 1.5;
    const QuickProfileArrays a = buildQuickProfileArrays(target, context, true);
    ASSERT_EQ(a.count, 3);
    EXPECT_NEAR(a.rgb[0], 255, 1e-9) << "200 x 1.2 x 1.5 held at full scale";
    EXPECT_NEAR(a.rgb[1], 100 * 1.5, 1e-9);
    EXPECT_NEAR(a.chartRgb[0], 240, 1e-9) << "the chart's own values carry the factor only";
    EXPECT_EQ(a.excluded, (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(std::string(a.names.begin(), a.names.end()), "N  I  LC ");
    EXPECT_NEAR(a.xyz[7], target.patch(2)->referenceXYZ(1), 1e-9);
}

TEST(QuickProfilePreparation, ArraysRunDownTheColumnsAndFilmCurvesComeFromTheGrayPatches)
{
    Target target;
    loadValues(target, {{"GBW", 90, {60000, 60000, 60000}, {}}, {"N", 50, {1, 2, 3}, {}}});
    target.setColumns(1);
    target.setRows(3); // three cells, the last one empty
    QuickProfileArrays a = buildQuickProfileArrays(target, plainContext(), true);
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(std::string(a.names.begin(), a.names.end()), "GBWN  I  ");
    EXPECT_EQ(a.excluded, (std::vector<uint8_t>{0, 0, 1}));
    a.captureOneRgb = {100, 110, 120, 0, 0, 0, 0, 0, 0};
    const tSRO_ColorCurve curve = filmCurveFromGrayPatches(a);
    EXPECT_EQ(curve.curveType(), QStringLiteral("n"));
    const auto& points = curve.channel(0)->points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points.begin()->first, 0, 1e-12);
    const auto gray = std::next(points.begin());
    EXPECT_NEAR(gray->first, 330.0 / 765, 1e-12);
    EXPECT_NEAR(gray->second, 3 * 60000 / 65535.0 * 255 / 765, 1e-12);
    EXPECT_NEAR(points.rbegin()->second, 1, 1e-12);
}

TEST(LivePreview, TheRealQuickProfileMatchesLcmsAndRepaintsTheShot)
{
    PreviewScene s;
    k4_QuickProfileRequest sent;
    std::vector<double> rgb, xyz;
    QByteArray profile;
    float engineMean = -1;
    s.view.setQuickProfileBuilder([&](const k4_QuickProfileRequest& r) {
        rgb.assign(r.rgb, r.rgb + 3 * r.count);
        xyz.assign(r.xyz, r.xyz + 3 * r.count);
        sent = r;
        k4_QuickProfileResult result = k4_engineQuickProfile(r);
        profile = result.profile;
        engineMean = result.meanDeltaE;
        return result;
    });
    s.view.setMeasurementEnabled(true);
    grab(s.view);
    ASSERT_EQ(sent.count, 24);
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_FLOAT_EQ(float(s.view.quickDeltaE()), engineMean) << "installed: below 15";
    EXPECT_EQ(s.job.savedTagFileRotations, std::vector<int>{0});

    // lcms2 opens the profile and measures the patches as the engine did.
    cmsHPROFILE quick = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    ASSERT_NE(quick, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(quick, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toLab, nullptr);
    double sum = 0;
    for (int i = 0; i < 24; ++i) {
        const double device[3] = {rgb[size_t(3 * i)] / 255, rgb[size_t(3 * i + 1)] / 255, rgb[size_t(3 * i + 2)] / 255};
        cmsCIELab measured, reference;
        cmsDoTransform(toLab, device, &measured, 1);
        const cmsCIEXYZ x{xyz[size_t(3 * i)] / 100, xyz[size_t(3 * i + 1)] / 100, xyz[size_t(3 * i + 2)] / 100};
        cmsXYZ2Lab(cmsD50_XYZ(), &reference, &x);
        sum += cmsCIE2000DeltaE(&measured, &reference, 1, 1, 1);
        // Cells run down the columns; their device values are the shot's own, as drawn.
        const int patch = (i / kRows) + kColumns * (i % kRows);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[size_t(3 * i + c)], s.chart.rgb[size_t(3 * patch + c)], 255.0 / 65535) << i;
    }
    EXPECT_NEAR(sum / 24, engineMean, 0.1);
    cmsDeleteTransform(toLab);

    // The preview shows the shot through the quick profile on the display (sRGB here).
    const ProfilePtr srgbProfile(tSRO_createSRGBProfile());
    const QByteArray srgbBytes = srgbProfile->data();
    cmsHPROFILE srgb = cmsOpenProfileFromMem(srgbBytes.constData(), cmsUInt32Number(srgbBytes.size()));
    cmsHTRANSFORM toScreen =
        cmsCreateTransform(quick, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toScreen, nullptr);
    ASSERT_TRUE(s.view.quickToMonitorMatch());
    const QImage shown = grab(s.view);
    for (int i : {0, 5, 13, 18, 23}) {
        SCOPED_TRACE(i);
        const auto d = s.device(i);
        const double device[3] = {d[0] / 65535.0, d[1] / 65535.0, d[2] / 65535.0};
        double screen[3];
        cmsDoTransform(toScreen, device, screen, 1);
        int theirs[3];
        for (int k = 0; k < 3; ++k)
            theirs[k] = qBound(0, qRound(screen[k] * 255), 255);
        // A corner of the cell, away from the patch quad the overlay paints.
        const QRgb ours = shown.pixel((i % kColumns) * kCell + 2, (i / kColumns) * kCell + 2);
        EXPECT_LE(std::abs(qRed(ours) - theirs[0]), 1);
        EXPECT_LE(std::abs(qGreen(ours) - theirs[1]), 1);
        EXPECT_LE(std::abs(qBlue(ours) - theirs[2]), 1);
    }
    cmsDeleteTransform(toScreen);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    cmsCloseProfile(quick);
}

TEST(LivePreview, TwentyFourPatchesAreNeededForAPreviewOfItsOwn)
{
    for (int patches : {23, 24}) {
        SCOPED_TRACE(patches);
        PreviewScene s;
        ScriptedEngine engine;
        s.view.setQuickProfileBuilder(engine.builder());
        s.job.patchCount = patches;
        EXPECT_EQ(s.view.updateQuickProfile(0.4, false) >= 0, patches == 24);
        EXPECT_EQ(engine.calls, patches == 24 ? 1 : 0);
        // Nothing changed since: no second build.
        s.view.updateQuickProfile(0.4, false);
        EXPECT_EQ(engine.calls, patches == 24 ? 1 : 0);
    }

    // A small chart shows the last good preview again.
    PreviewScene s;
    ScriptedEngine engine;
    engine.averages = {4};
    s.view.setQuickProfileBuilder(engine.builder());
    s.view.updateQuickProfile(0.4, false);
    ASSERT_TRUE(s.view.quickToMonitorMatch());
    s.view.setPixmap(&s.pixmap, s.shot.get()); // drops the preview
    EXPECT_FALSE(s.view.quickToMonitorMatch());
    s.job.patchCount = 12;
    EXPECT_EQ(s.view.updateQuickProfile(0.4, false), -1.0f);
    EXPECT_TRUE(s.view.quickToMonitorMatch());
    EXPECT_EQ(s.view.quickDeltaE(), 4.0);
}

TEST(LivePreview, OnlyABetterPreviewIsInstalled)
{
    PreviewScene s;
    ScriptedEngine engine;
    engine.averages = {4, 5, 3, 16};
    s.view.setQuickProfileBuilder(engine.builder());
    EXPECT_EQ(s.view.updateQuickProfile(0.4, false), 4.0f);
    EXPECT_EQ(s.view.quickDeltaE(), 4.0);
    EXPECT_EQ(s.job.savedTagFileRotations.size(), 1u);

    testing::internal::CaptureStderr();
    EXPECT_EQ(s.view.updateQuickProfile(0.4, true), 5.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "avgDeltaE >= 15 =  5.0\n");
    EXPECT_EQ(s.view.quickDeltaE(), 4.0);
    EXPECT_EQ(s.job.savedTagFileRotations.size(), 1u);

    EXPECT_EQ(s.view.updateQuickProfile(0.4, true), 3.0f);
    EXPECT_EQ(s.view.quickDeltaE(), 3.0);

    // A new shot starts again from 15.
    s.view.setPixmap(&s.pixmap, s.shot.get());
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.view.updateQuickProfile(0.4, false), 16.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "avgDeltaE >= 15 = 16.0\n");
    EXPECT_FALSE(s.view.quickToMonitorMatch());
}

TEST(LivePreview, MeasuringModeShowsSrgbWithAnAverageOfNought)
{
    PreviewScene s;
    ScriptedEngine engine;
    engine.averages = {4, 7};
    s.view.setQuickProfileBuilder(engine.builder());
    s.view.updateQuickProfile(0.4, false);
    s.view.setMeasureMode(true);
    EXPECT_EQ(s.view.updateQuickProfile(0.4, true), 0.0f);
    EXPECT_EQ(s.view.quickDeltaE(), 0.0);
    ASSERT_TRUE(s.view.quickToMonitorMatch());
    EXPECT_EQ(s.view.quickToMonitorMatch()->source()->description(),
              ProfilePtr(tSRO_createSRGBProfile())->description());
}

TEST(LivePreview, TheMeasuringPassKeepsTheBetterOrientationOfTheReferenceData)
{
    const struct {
        const char* name;
        float normal, reversed;
        bool flagBefore, flagAfter;
        float result;
    } cases[] = {
        {"normal order better", 3.2f, 12.5f, true, false, 3.2f},
        {"reversed order better", 12.5f, 3.2f, false, true, 3.2f},
        {"neither good enough: the flag stays", 25, 30, true, true, 25},
        {"neither good enough, flag off", 30, 25, false, false, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewScene s;
        ScriptedEngine engine;
        engine.averages = {c.normal, c.reversed};
        s.view.setQuickProfileBuilder(engine.builder());
        s.view.setReferenceReversed(c.flagBefore);
        float average = 0;
        testing::internal::CaptureStderr();
        s.view.doMeasurement(&average);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(average, c.result);
        EXPECT_EQ(s.view.isReferenceReversed(), c.flagAfter);
        // Normal, reversed, then the order the flag says, so spot readings
        // always meet the data in the order they assume.
        EXPECT_EQ(s.job.loadedOrders, (std::vector<bool>{false, true, c.flagAfter}));
        EXPECT_EQ(engine.calls, 2);
    }
    k4_ImagePatchGridWidget unbound;
    float average = 0;
    unbound.doMeasurement(&average);
    EXPECT_EQ(average, -1.0f);
}

TEST(LivePreview, AutoExposureScalesToTheBrightestPatchOnlyWhenAskedFor)
{
    PreviewScene s;
    ScriptedEngine engine;
    s.view.setQuickProfileBuilder(engine.builder());
    // The brightest patch's brightest channel, shaded-free: the white patch.
    double brightest = 0;
    for (int i = 0; i < 24; ++i)
        for (uint16_t v : s.device(i))
            brightest = std::max(brightest, v / 257.0);

    s.view.updateQuickProfile(0.8, false);
    EXPECT_EQ(s.job.target.exposureScale(), 1.0) << "white point not auto exposure";
    EXPECT_EQ(s.view.exposureFactor(), 1.0);

    s.job.expert.applyChange(QStringLiteral("whitePoint"), QStringLiteral("Auto Exposure"), false);
    ASSERT_TRUE(s.job.expert.isAutoExposure());
    s.view.updateQuickProfile(0.8, false);
    EXPECT_NEAR(s.job.target.exposureScale(), 255 / brightest, 1e-9) << brightest;
    EXPECT_NEAR(s.view.exposureFactor(), 255 / brightest, 1e-9);

    s.job.allRaw = true; // raw shots are exposed by the profile
    s.view.updateQuickProfile(0.8, false);
    EXPECT_EQ(s.job.target.exposureScale(), 1.0);
}

TEST(LivePreview, AGoodPreviewWithACaptureOneTiffKeepsItsFilmCurve)
{
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        PreviewScene s;
        // The TIFF holds the shot's values through a curve.
        s.job.captureOne = drawnShot(kColumns, kRows, kCell, [&](int c, int r) {
            auto v = s.device(c + kColumns * r);
            for (uint16_t& x : v)
                x = uint16_t(std::lround(std::pow(x / 65535.0, 0.8) * 65535));
            return v;
        });
        s.job.storedFilmCurve = stored;
        ScriptedEngine engine;
        engine.averages = {4};
        s.view.setQuickProfileBuilder(engine.builder());
        s.view.updateQuickProfile(0.4, false);
        ASSERT_EQ(s.job.savedFilmCurves.size(), stored ? 0u : 1u);
        EXPECT_EQ(s.job.filmCurvesSet, stored ? 0 : 1);
        if (stored)
            continue;
        // (0, 0), the four gray patches, (1, 1); TIFF values on x, chart values on y.
        const auto& points = s.job.savedFilmCurves[0].channel(0)->points;
        ASSERT_EQ(points.size(), 6u);
        for (const auto& [x, y] : points)
            EXPECT_NEAR(x, std::pow(y, 0.8), 0.01) << x << " " << y;
    }
}

namespace {

// An RGB shot of noise, `bits` deep.
std::unique_ptr<RawImage> noiseShot(int width, int height, int bits, uint32_t seed)
{
    std::unique_ptr<RawImage> image(RawImage::create(uint32_t(width), uint32_t(height), 3, bits));
    uint32_t state = seed;
    for (uint32_t y = 0; y < uint32_t(height); ++y)
        for (uint32_t x = 0; x < uint32_t(width); ++x)
            for (uint16_t c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                if (bits == 8)
                    image->set8(x, y, c, uint8_t(state >> 24));
                else
                    image->set16(x, y, c, uint16_t(state >> 16));
            }
    return image;
}

// Everything sampling writes into a patch, and the quad the grid is left on.
struct SampledState {
    std::vector<double> values;
    std::vector<QPoint> quads;
};

// The 140 patches of a chart, its grid slanting across noise shots (chart,
// white frame, C1 TIFF), sampled over `threads` threads.
SampledState sampleNoiseChart(int bits, int threads)
{
    constexpr int columns = 14, rows = 10, cell = 37;
    constexpr int width = columns * cell, height = rows * cell;
    std::vector<ChartPatch> patches(size_t(columns * rows), ChartPatch{QStringLiteral("N"), 50, 0, 0});
    patches[17].control = QStringLiteral("I"); // an ignored patch is not sampled
    FakeChartJob job;
    loadChart(job.target, columns, patches);
    job.target.setScale(0.8);
    placeGridOverCells(job.grid, columns, rows, cell);
    job.grid.setCorners(QPoint(6, 3), QPoint(width - 2, 11), QPoint(-5, height - 4), QPoint(width - 9, height + 3));
    const std::unique_ptr<RawImage> shot = noiseShot(width, height, bits, 1);
    const std::unique_ptr<RawImage> white = noiseShot(width, height, bits, 2);
    job.chart.reset(RawImage::clone(shot.get()));
    job.captureOne = noiseShot(width, height, bits, 3);
    const QPixmap pixmap(width, height);
    k4_ImagePatchGridWidget view;
    view.setWidth(width);
    view.setHeight(height);
    view.setJob(&job);
    view.setPixmap(&pixmap, shot.get(), nullptr, white.get());
    view.setSamplingThreads(threads);
    view.sampleAllPatches(0.8, false);

    SampledState s;
    for (int i = 0; i < job.target.patchCount(); ++i) {
        const Patch* p = job.target.patch(i);
        s.values.push_back(p->channelCount());
        for (uint32_t c = 0; c < p->channelCount(); ++c)
            s.values.insert(s.values.end(), {p->chartValue(c), p->secondValue(c), p->whiteValue(c)});
        s.values.insert(s.values.end(), {p->chartSpread(), p->secondSpread(), p->whiteSpread()});
    }
    for (int k = 0; k < 4; ++k)
        s.quads.insert(s.quads.end(), {job.grid.patchQuadPoint(k), job.grid.mappedQuadPoint(k)});
    return s;
}

} // namespace

TEST(LivePreview, PatchesSampledOverThreadsEqualThoseSampledInTurn)
{
    for (const int bits : {8, 16}) {
        const SampledState one = sampleNoiseChart(bits, 1);
        ASSERT_GT(one.values.size(), size_t(140 * 4));
        EXPECT_NE(one.values[1], 0.0) << "the first patch was sampled";
        for (const int threads : {3, 4, 7}) {
            const SampledState many = sampleNoiseChart(bits, threads);
            ASSERT_EQ(many.values.size(), one.values.size()) << bits << " bits, " << threads << " threads";
            // Compared as bits: the same sums in the same order give the same doubles.
            EXPECT_EQ(std::memcmp(many.values.data(), one.values.data(), one.values.size() * sizeof(double)), 0)
                << bits << " bits, " << threads << " threads";
            EXPECT_EQ(many.quads, one.quads) << "the grid is left on the last cell";
        }
    }
}
