// The decoding a camera run finds in a JPEG's or TIFF's values: the curve
// family, and the search on chart shots encoded as cameras and converters
// encode them.
#include "engine/DeviceEncoding.h"

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "tests/engine/CameraSimChart.h"
#include "tests/engine/ShotFamily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// The chart as the engine's sets hold it.
struct ChartSets {
    MeasurementSet device{}, measured{};

    explicit ChartSets(const SyntheticChart& chart)
    {
        initMeasurementSet(&device);
        initMeasurementSet(&measured);
        const int n = chart.count();
        if (allocSamples(&device, n) != resultSuccess || allocSamples(&measured, n) != resultSuccess)
            return;
        device.deviceSpace = sigRGB;
        device.deviceChannels = 3;
        measured.deviceSpace = sigXYZ;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) {
                device.samples[i].device[c] = float(chart.rgb[size_t(3 * i + c)]);
                measured.samples[i].XYZ[c] = float(chart.xyz[size_t(3 * i + c)]);
                measured.samples[i].Lab[c] = float(chart.lab[size_t(3 * i + c)]);
            }
    }
    ~ChartSets()
    {
        freeMeasurementSet(&device);
        freeMeasurementSet(&measured);
    }
};

// The synthetic camera without its cross term and gammas: device values
// proportional to the light.
// The linear value of the synthetic chart's black patch, a little above.
constexpr double kChartsBlack = 0.035;

SyntheticChart linearChart(int patches)
{
    CameraSimulation camera;
    camera.linear = true;
    return makeSyntheticChart(patches, camera);
}

// The chart's linear values encoded by `encode` (0..1 to 0..1).
SyntheticChart encoded(SyntheticChart chart, const std::function<double(double)>& encode)
{
    for (double& v : chart.rgb)
        v = 255.0 * encode(v / 255.0);
    return chart;
}

DeviceEncoding throughNeutrals(const SyntheticChart& chart)
{
    ChartSets sets(chart);
    DeviceEncoding encoding;
    EXPECT_EQ(FitNeutralDecoding(&sets.device, &sets.measured, 2, &encoding), kEngineOk);
    return encoding;
}

// The largest relative miss of the decoded values against the linear ones,
// over the patches whose linear value lies above `from`, up to a scale (the
// camera's matrix takes any scale up).
double largestMiss(const DeviceEncoding& e, const SyntheticChart& shot, const SyntheticChart& linear, double from)
{
    std::vector<std::pair<double, double>> pairs; // decoded, linear
    for (int i = 0; i < shot.count(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double want = linear.rgb[size_t(3 * i + c)] / 255.0;
            if (want > from)
                pairs.push_back({DecodeDeviceValue(e, c, shot.rgb[size_t(3 * i + c)] / 255.0), want});
        }
    double logScale = 0.0;
    for (const auto& [got, want] : pairs)
        logScale += std::log(got / want);
    const double scale = std::exp(logScale / double(pairs.size()));
    double largest = 0.0;
    for (const auto& [got, want] : pairs)
        largest = std::max(largest, std::fabs(got / (scale * want) - 1.0));
    return largest;
}

// The largest relative change between two decodings of channel c over the
// device levels from `from` to `to`, up to a scale.
double largestChange(const DeviceEncoding& a, const DeviceEncoding& b, int c, int from, int to)
{
    std::vector<double> ratios;
    for (int v = from; v <= to; ++v)
        ratios.push_back(DecodeDeviceValue(b, c, v / 255.0) / DecodeDeviceValue(a, c, v / 255.0));
    double logScale = 0.0;
    for (const double r : ratios)
        logScale += std::log(r);
    const double scale = std::exp(logScale / double(ratios.size()));
    double largest = 0.0;
    for (const double r : ratios)
        largest = std::max(largest, std::fabs(r / scale - 1.0));
    return largest;
}

} // namespace

TEST(DeviceEncoding, CurvesRunFromBlackToWhiteAndUndoTheEncodings)
{
    const struct {
        camsim::Encoding encoding;
        DecodingCurve curve;
        double tolerance; // of the decoded value, relative
    } cases[] = {{camsim::Encoding::Gamma22, {0.0, 2.2}, 1e-12},
                 {camsim::Encoding::Srgb, {0.055, 2.4}, 3e-4},
                 {camsim::Encoding::Linear, {0.0, 1.0}, 1e-12},
                 // A foot that would reach beyond white is the straight line itself.
                 {camsim::Encoding::Linear, {0.25, 1.1}, 1e-12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(camsim::encodingName(c.encoding));
        EXPECT_EQ(DecodeCurveValue(c.curve, 0.0), 0.0);
        EXPECT_DOUBLE_EQ(DecodeCurveValue(c.curve, 1.0), 1.0);
        for (int i = 1; i <= 1000; ++i) {
            const double x = i / 1000.0;
            EXPECT_NEAR(DecodeCurveValue(c.curve, camsim::encodeValue(c.encoding, x)), x, c.tolerance * x) << x;
        }
    }
    // The foot meets the curve: no step where the line ends.
    const DecodingCurve srgb{0.055, 2.4};
    const double foot = 0.055 / 1.4;
    EXPECT_NEAR(DecodeCurveValue(srgb, foot - 1e-9), DecodeCurveValue(srgb, foot + 1e-9), 1e-9);
    // A power of 1 or less has no foot and no offset.
    EXPECT_DOUBLE_EQ(DecodeCurveValue({0.1, 1.0}, 0.3), 0.3);
}

// Each encoding is found and undone on the chart's patches; linear values are
// left alone; and a camera whose channels carry curves of their own (powers
// 2.0, 2.2 and 1.8) gets a curve for each.
TEST(DeviceEncoding, SearchFindsWhatTheShotCarries)
{
    const SyntheticChart linear = linearChart(140);
    const struct {
        camsim::Encoding encoding;
        DecodingCurve truth;
    } cases[] = {{camsim::Encoding::Gamma22, {0.0, 2.2}},
                 {camsim::Encoding::Gamma18, {0.0, 1.8}},
                 {camsim::Encoding::Srgb, {0.055, 2.4}},
                 {camsim::Encoding::AdobeRgb, {0.0, 563.0 / 256.0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(camsim::encodingName(c.encoding));
        const SyntheticChart shot = camsim::encodedChart(linear, c.encoding);
        ChartSets sets(shot);
        DeviceEncoding found;
        ASSERT_EQ(FindDeviceEncoding(&sets.device, &sets.measured, 2, &found), kEngineOk);
        ASSERT_TRUE(found.encoded);
        EXPECT_LT(found.decodedFigure, 0.1 * found.linearFigure);
        for (const DecodingCurve& curve : found.channel) {
            EXPECT_NEAR(curve.power, c.truth.power, 0.05);
            EXPECT_NEAR(curve.offset, c.truth.offset, 0.015);
        }
        // The chart's grays are not quite neutral: the decoded values come
        // within a few percent.
        for (int i = 0; i < shot.count(); ++i)
            for (int ch = 0; ch < 3; ++ch) {
                const double want = linear.rgb[size_t(3 * i + ch)] / 255.0;
                EXPECT_NEAR(DecodeDeviceValue(found, ch, shot.rgb[size_t(3 * i + ch)] / 255.0), want, 0.04 * want + 1e-4);
            }
    }

    ChartSets raw(linear);
    DeviceEncoding none;
    ASSERT_EQ(FindDeviceEncoding(&raw.device, &raw.measured, 2, &none), kEngineOk);
    EXPECT_FALSE(none.encoded);
    EXPECT_EQ(DecodeDeviceValue(none, 1, 0.25), 0.25);

    ChartSets own(makeSyntheticChart(140));
    DeviceEncoding channels;
    ASSERT_EQ(FindDeviceEncoding(&own.device, &own.measured, 2, &channels), kEngineOk);
    ASSERT_TRUE(channels.encoded);
    const double powers[3] = {2.0, 2.2, 1.8};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(channels.channel[c].power, powers[c], 0.05) << "channel " << c;
}

// A curve beyond the search's range (a power of 6 here; a phone's tone curve
// with its lifted shadows does the same) drives the search to its edge,
// where no curve of its family makes the values linear: the values are
// taken as they are, though the curve at the edge fits better than none.
TEST(DeviceEncoding, ASearchEndingOnItsEdgeIsNoEncoding)
{
    SyntheticChart shot = linearChart(140);
    for (double& v : shot.rgb)
        v = 255.0 * std::pow(v / 255.0, 1.0 / 6.0);
    ChartSets sets(shot);
    DeviceEncoding found;
    ASSERT_EQ(FindDeviceEncoding(&sets.device, &sets.measured, 2, &found), kEngineOk);
    EXPECT_FALSE(found.encoded);
    EXPECT_TRUE(found.foundOnBound);
    EXPECT_EQ(found.found[0].power, 4.0);
    EXPECT_LT(found.decodedFigure, 0.5 * found.linearFigure);
    EXPECT_EQ(DecodeDeviceValue(found, 1, 0.25), 0.25);
}

TEST(DeviceEncoding, TooFewPatchesOrOtherChannelCountsAreTakenAsLinear)
{
    const SyntheticChart small = camsim::encodedChart(linearChart(kEncodingSearchMinimumPatches - 1),
                                                      camsim::Encoding::Gamma22);
    ChartSets few(small);
    DeviceEncoding found;
    ASSERT_EQ(FindDeviceEncoding(&few.device, &few.measured, 2, &found), kEngineOk);
    EXPECT_FALSE(found.encoded);

    ChartSets four(camsim::encodedChart(linearChart(60), camsim::Encoding::Gamma22));
    four.device.deviceChannels = 4;
    ASSERT_EQ(FindDeviceEncoding(&four.device, &four.measured, 2, &found), kEngineOk);
    EXPECT_FALSE(found.encoded);

    ChartSets mismatched(linearChart(60));
    mismatched.measured.sampleCount = 59;
    EXPECT_EQ(FindDeviceEncoding(&mismatched.device, &mismatched.measured, 2, &found),
              engineCodeFromColour(errCountMismatch));
}

// Members of the family undo the encodings they stand for; every curve runs
// from black to white, never falls, and decodes device black to no light.
TEST(NeutralDecoding, CurvesOfTheWiderFamilyUndoTheEncodingsTheyStandFor)
{
    auto curveOf = [](double floor, double shape, double reach, double bottom, double top) {
        NeutralCurve c;
        c.floor = floor;
        c.shape = shape;
        c.reach = reach;
        c.bottom = bottom;
        c.top = top;
        return c;
    };
    const struct {
        const char* name;
        NeutralCurve curve;
        std::function<double(double)> encode;
        double tolerance; // relative, above a linear value of 0.01
    } cases[] = {
        {"none", {}, [](double x) { return x; }, 1e-12},
        {"gamma 2.2", curveOf(0.0, 1 / 2.2, 1e-9, 0.0, 1.0), [](double x) { return std::pow(x, 1 / 2.2); }, 1e-6},
        {"a lifted black", curveOf(0.2, 1 / 2.2, 1e-9, 0.0, 1.0),
         [](double x) { return 0.2 + 0.8 * std::pow(x, 1 / 2.2); }, 1e-6},
        {"a logarithm", curveOf(0.0, 0.0, 0.1, 0.0, 1.0),
         [](double x) { return 0.1 * std::log1p(x * std::expm1(10.0)); }, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeNeutralCurveValue(c.curve, 0.0), 0.0);
        EXPECT_NEAR(DecodeNeutralCurveValue(c.curve, 1.0), 1.0, 1e-12);
        double before = 0.0;
        for (int i = 1; i <= 1000; ++i) {
            const double x = i / 1000.0;
            const double d = DecodeNeutralCurveValue(c.curve, c.encode(x));
            if (x > 0.01) {
                EXPECT_NEAR(d, x, c.tolerance * x) << x;
            }
            EXPECT_GE(DecodeNeutralCurveValue(c.curve, x), before);
            before = DecodeNeutralCurveValue(c.curve, x);
        }
    }
    // Below the darkest neutral a curve runs straight to device black, even
    // from a floor below 0 (an offset), and above the lightest neutral it
    // goes on along its tangent.
    const NeutralCurve offset = curveOf(-0.055, 1 / 2.4, 1e-3, 0.15, 0.8);
    EXPECT_EQ(DecodeNeutralCurveValue(offset, 0.0), 0.0);
    EXPECT_NEAR(DecodeNeutralCurveValue(offset, 0.05), DecodeNeutralCurveValue(offset, 0.15) / 3, 1e-12);
    const double a = DecodeNeutralCurveValue(offset, 0.85), b = DecodeNeutralCurveValue(offset, 0.9),
                 c = DecodeNeutralCurveValue(offset, 0.95);
    EXPECT_NEAR(b - a, c - b, 1e-9);
}

// Each encoding is found and undone on the chart's patches from its black
// up (below it the decoding runs straight to black); linear values stay as
// they are within a percent; a camera whose channels carry curves of their
// own (powers 2.0, 2.2 and 1.8) gets a curve for each.
TEST(NeutralDecoding, FitFindsWhatTheShotCarriesLogLikeAndLiftedBlacksToo)
{
    const SyntheticChart linear = linearChart(140);
    const struct {
        const char* name;
        std::function<double(double)> encode;
        double tolerance; // relative
    } cases[] = {
        {"gamma 2.2", [](double x) { return camsim::encodeValue(camsim::Encoding::Gamma22, x); }, 0.04},
        {"gamma 1.8", [](double x) { return camsim::encodeValue(camsim::Encoding::Gamma18, x); }, 0.04},
        {"sRGB", [](double x) { return camsim::encodeValue(camsim::Encoding::Srgb, x); }, 0.04},
        {"Adobe RGB", [](double x) { return camsim::encodeValue(camsim::Encoding::AdobeRgb, x); }, 0.04},
        {"log-like, white near 135", [](double x) { return shotfamily::encode(shotfamily::Curve::LogDeep, x); },
         0.04},
        {"log-like, black near 60", [](double x) { return shotfamily::encode(shotfamily::Curve::LogFlat, x); },
         0.04},
        {"low contrast", [](double x) { return shotfamily::encode(shotfamily::Curve::LowContrast, x); }, 0.04},
        {"linear", [](double x) { return x; }, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticChart shot = encoded(linear, c.encode);
        const DeviceEncoding e = throughNeutrals(shot);
        ASSERT_TRUE(e.encoded);
        EXPECT_LE(e.decodedFigure, e.linearFigure + 0.01);
        // The chart's grays are not quite neutral: the decoded values come
        // within a few percent.
        EXPECT_LT(largestMiss(e, shot, linear, kChartsBlack), c.tolerance);
        EXPECT_EQ(e.ownShare, 0.0) << "one curve serves the three channels";
    }

    const SyntheticChart own = makeSyntheticChart(140);
    const DeviceEncoding channels = throughNeutrals(own);
    EXPECT_EQ(channels.ownShare, 1.0);
    EXPECT_GT(channels.ownCloser, 3.0);
    for (int c = 0; c < 3; ++c) {
        // The channel's curve undoes its power: a value at half of the
        // channel's white decodes to about 2^-power of the white's.
        const double powers[3] = {2.0, 2.2, 1.8};
        const double half = DecodeDeviceValue(channels, c, 0.4) / DecodeDeviceValue(channels, c, 0.8);
        EXPECT_NEAR(std::log2(1.0 / half), powers[c], 0.1) << "channel " << c;
    }
}

// A small change of the samples, as saving a JPEG again gives (the grays'
// faint tints halved, every value off by a tenth of a level at most),
// changes the decoded values little, on every kind of shot: nothing in the
// fit flips between two kinds of decoding.
TEST(NeutralDecoding, ASmallChangeOfTheSamplesChangesTheDecodingLittle)
{
    const SyntheticChart linear = linearChart(24);
    for (const shotfamily::Curve curve : {shotfamily::Curve::Linear, shotfamily::Curve::Srgb,
                                          shotfamily::Curve::LogDeep, shotfamily::Curve::LogFlat,
                                          shotfamily::Curve::LowContrast, shotfamily::Curve::Phone}) {
        const SyntheticChart shot = encoded(linear, [curve](double x) { return shotfamily::encode(curve, x); });
        SyntheticChart again = shot;
        for (int i = 0; i < again.count(); ++i) {
            double* rgb = &again.rgb[size_t(3 * i)];
            const double chroma = std::hypot(again.lab[size_t(3 * i + 1)], again.lab[size_t(3 * i + 2)]);
            if (chroma < 4.0) {
                const double mean = (rgb[0] + rgb[1] + rgb[2]) / 3.0;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = mean + 0.5 * (rgb[c] - mean);
            }
            for (int c = 0; c < 3; ++c)
                rgb[c] += 0.1 * ((i * 7 + c * 3) % 5 - 2) / 2.0;
        }
        const DeviceEncoding a = throughNeutrals(shot), b = throughNeutrals(again);
        // From the chart's black to its white, where the neutrals say what
        // the encoding is (device 50 to 135 of the deepest log-like curve).
        const int from = int(std::ceil(255.0 * shotfamily::encode(curve, 0.03)));
        const int to = int(std::floor(255.0 * shotfamily::encode(curve, 0.8)));
        double largest = 0.0;
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, largestChange(a, b, c, from, to));
        // A tenth at most; a decoding that flips from none to a power of 3
        // changes the values between the black and the white threefold.
        EXPECT_LT(largest, 0.1) << int(curve);
    }
}

// Without neutral patches the decoding is the one with which a matrix fits
// the chart best, taken in full when it fits plainly better.
TEST(NeutralDecoding, WithoutNeutralsTheMatrixFitDecides)
{
    SyntheticChart chart = camsim::encodedChart(linearChart(60), camsim::Encoding::Gamma22);
    SyntheticChart colours;
    for (int i = 0; i < chart.count(); ++i) {
        if (std::hypot(chart.lab[size_t(3 * i + 1)], chart.lab[size_t(3 * i + 2)]) < 6.0)
            continue;
        colours.names.push_back(chart.names[size_t(i)]);
        colours.controls.push_back("N");
        for (int c = 0; c < 3; ++c) {
            colours.rgb.push_back(chart.rgb[size_t(3 * i + c)]);
            colours.xyz.push_back(chart.xyz[size_t(3 * i + c)]);
            colours.lab.push_back(chart.lab[size_t(3 * i + c)]);
        }
    }
    ASSERT_GE(colours.count(), kEncodingSearchMinimumPatches);
    const DeviceEncoding e = throughNeutrals(colours);
    EXPECT_TRUE(e.encoded);
    EXPECT_EQ(e.weight, 1.0);
    EXPECT_LT(e.decodedFigure, 0.5 * e.linearFigure);
}
