// The check of a placed grid: cells even inside, brightness in the order of
// the reference lightness, neutral patches in order and alike in hue.
#include "charts/ChartGridCheck.h"

#include "charts/Patch.h"
#include "charts/TargetIF.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// At least this share of the sampled cells must be even inside: a little
// glare or a speck of dust on a patch or two is forgiven.
constexpr double kEvenShareNeeded = 0.85;
// An even cell's pixels spread at most this share of the chart's range of
// brightness (or a few times the picture's noise, where that is more).
constexpr double kEvenSpread = 0.12;
// Brightness must follow the reference lightness at least this closely
// (rank correlation): any light, white balance or colour conversion keeps
// light patches light; a grid off by a patch or on another chart does not.
// Where the hues follow the reference's red-green and yellow-blue at least
// as closely as kHuesAgree, they confirm the placement and a looser order
// will do; a picture without hues (light of one colour) asks for a closer
// one, and one whose hues run otherwise (channels swapped) a closer still.
constexpr double kOrderNeededWithHues = 0.6;
constexpr double kOrderNeededWithoutHues = 0.7;
constexpr double kOrderNeededAgainstHues = 0.8;
constexpr double kHuesAgree = 0.5;
// Without neutral patches to check, the order must hold this much closer.
constexpr double kOrderNeededWithoutNeutrals = 0.1;
// Neutral patches whose reference lightness differs by this much must not
// swap their brightness (a chart lit unevenly may swap closer ones).
constexpr double kNeutralStep = 8.0;
// Neutral patches spread in hue at most this share of the spread of the
// coloured ones about them.
constexpr double kNeutralHueShare = 0.6;
// Below this hue spread the coloured patches tell nothing (narrow-band
// light shows every patch in one hue).
constexpr double kTellingHueSpread = 0.04;
// A chart shows at least this range of brightness (0..255).
constexpr double kLeastContrast = 20.0;
// Reference lightness of at least this many cells judges light and dark.
constexpr int kLeastReferencedCells = 6;
// A neutral patch has at most this chroma (a* b*).
constexpr double kNeutralChroma = 6.0;

double brightness(const CellSample& s)
{
    return (s.mean[0] + 2.0 * s.mean[1] + s.mean[2]) / 4.0;
}

std::vector<double> ranks(const std::vector<double>& values)
{
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> r(values.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]])
            ++j;
        // Ties share their mean rank.
        const double rank = 0.5 * double(i + j);
        for (size_t k = i; k <= j; ++k)
            r[order[k]] = rank;
        i = j + 1;
    }
    return r;
}

double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() < 3 || a.size() != b.size())
        return 0;
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double n = double(a.size());
    const double mean = (n - 1) / 2;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        sab += (ra[i] - mean) * (rb[i] - mean);
        saa += (ra[i] - mean) * (ra[i] - mean);
        sbb += (rb[i] - mean) * (rb[i] - mean);
    }
    if (saa <= 0 || sbb <= 0)
        return 0;
    return sab / std::sqrt(saa * sbb);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(mid), v.end());
    return v[mid];
}

// The hue of a cell as the share of each channel in its sum.
void hueOf(const CellSample& s, double out[3])
{
    const double sum = s.mean[0] + s.mean[1] + s.mean[2];
    for (int k = 0; k < 3; ++k)
        out[k] = sum > 0 ? s.mean[k] / sum : 1.0 / 3;
}

double hueDistance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Bilinear value of channel k at (x, y); false outside the picture.
bool sampleAt(const QImage& picture, double x, double y, double out[3])
{
    const int w = picture.width(), h = picture.height();
    if (!(x >= 0 && y >= 0 && x <= w - 1 && y <= h - 1))
        return false;
    const int x0 = std::min(int(x), w - 1), y0 = std::min(int(y), h - 1);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    const QRgb* r0 = reinterpret_cast<const QRgb*>(picture.constScanLine(y0));
    const QRgb* r1 = reinterpret_cast<const QRgb*>(picture.constScanLine(y1));
    const QRgb p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
    const double wgt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    out[0] = out[1] = out[2] = 0;
    for (int i = 0; i < 4; ++i) {
        out[0] += wgt[i] * qRed(p[i]);
        out[1] += wgt[i] * qGreen(p[i]);
        out[2] += wgt[i] * qBlue(p[i]);
    }
    return true;
}

} // namespace

ChartCellFacts ChartCellFacts::fromTarget(const TargetIF& target)
{
    ChartCellFacts facts;
    facts.rows = std::max(0, int(target.rows()));
    facts.columns = std::max(0, int(target.columns()));
    const size_t cells = size_t(facts.rows) * size_t(facts.columns);
    facts.lightness.assign(cells, -1.0f);
    facts.a.assign(cells, 0.0f);
    facts.b.assign(cells, 0.0f);
    facts.neutral.assign(cells, false);
    const bool referenced = target.referenceSetCount() > 0;
    for (int r = 0; r < facts.rows; ++r) {
        for (int c = 0; c < facts.columns; ++c) {
            const Patch* patch = target.patchAt(c, r);
            if (!patch || patch->type() == patchIgnored)
                continue;
            const size_t i = size_t(r) * size_t(facts.columns) + size_t(c);
            const int type = patch->type();
            const bool coded = type == patchGrayStep || type == patchWhite || type == patchBlack;
            if (!referenced) {
                facts.neutral[i] = coded;
                continue;
            }
            const double L = patch->referenceLab(0), a = patch->referenceLab(1), b = patch->referenceLab(2);
            if (!std::isfinite(L) || L < 0 || L > 110)
                continue;
            facts.lightness[i] = float(L);
            facts.a[i] = float(a);
            facts.b[i] = float(b);
            facts.neutral[i] = coded || std::hypot(a, b) <= kNeutralChroma;
        }
    }
    return facts;
}

bool ChartCellFacts::hasReference() const
{
    return std::count_if(lightness.begin(), lightness.end(), [](float l) { return l >= 0; }) >=
           kLeastReferencedCells;
}

std::vector<CellSample> sampleCells(const QImage& picture, int rows, int columns,
                                    const std::function<QPointF(double u, double v)>& cellPoint, double fraction)
{
    std::vector<CellSample> cells(size_t(std::max(rows, 0)) * size_t(std::max(columns, 0)));
    if (picture.isNull() || cells.empty())
        return cells;
    const QImage argb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_RGB32);
    constexpr int kSteps = 5;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            CellSample& s = cells[size_t(r) * size_t(columns) + size_t(c)];
            double sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
            int n = 0;
            bool inside = true;
            for (int j = 0; j < kSteps && inside; ++j) {
                for (int i = 0; i < kSteps; ++i) {
                    const double u = c + 0.5 + fraction * ((i + 0.5) / kSteps - 0.5);
                    const double v = r + 0.5 + fraction * ((j + 0.5) / kSteps - 0.5);
                    const QPointF p = cellPoint(u, v);
                    double value[3];
                    if (!sampleAt(argb, p.x(), p.y(), value)) {
                        inside = false;
                        break;
                    }
                    for (int k = 0; k < 3; ++k) {
                        sum[k] += value[k];
                        squares[k] += value[k] * value[k];
                    }
                    ++n;
                }
            }
            if (!inside || n == 0)
                continue;
            s.inside = true;
            double variance = 0;
            for (int k = 0; k < 3; ++k) {
                s.mean[k] = sum[k] / n;
                variance += std::max(0.0, squares[k] / n - s.mean[k] * s.mean[k]);
            }
            s.spread = std::sqrt(variance);
        }
    }
    return cells;
}

double pictureNoise(const QImage& picture)
{
    if (picture.width() < 2 || picture.height() < 1)
        return 0;
    const QImage argb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_RGB32);
    // The median step between neighbours, on every other row: in the even
    // areas that make up most pictures it is noise, not edges.
    std::vector<int> histogram(256 * 3, 0);
    long long count = 0;
    for (int y = 0; y < argb.height(); y += 2) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 1; x < argb.width(); ++x) {
            const int d = std::abs(qRed(row[x]) - qRed(row[x - 1])) + std::abs(qGreen(row[x]) - qGreen(row[x - 1])) +
                          std::abs(qBlue(row[x]) - qBlue(row[x - 1]));
            ++histogram[size_t(d)];
            ++count;
        }
    }
    long long seen = 0;
    for (size_t d = 0; d < histogram.size(); ++d) {
        seen += histogram[d];
        if (2 * seen >= count)
            return double(d) / 3.0;
    }
    return 0;
}

namespace {

// Cells whose brightness is at least this share of the brightest cell's
// show their hue; darker ones are lost in noise.
constexpr double kTellingBrightness = 0.15;

bool telling(const CellSample& s, double brightest)
{
    return s.inside && brightness(s) >= kTellingBrightness * brightest;
}

// The rank correlation of the cells' brightness with their lightness.
double lightnessOrder(const std::vector<CellSample>& cells, const ChartCellFacts& facts)
{
    std::vector<double> seen, expected;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].inside && facts.lightness[i] >= 0) {
            seen.push_back(brightness(cells[i]));
            expected.push_back(facts.lightness[i]);
        }
    return rankCorrelation(seen, expected);
}

// Neutral patches keep their order under any light: of the pairs far enough
// apart in lightness, those whose brightness runs the other way (by more
// than `margin`); `pairs` receives how many were compared.
int neutralInversions(const std::vector<CellSample>& cells, const ChartCellFacts& facts,
                      const std::vector<size_t>& neutrals, double margin, int& pairs)
{
    int inversions = 0;
    pairs = 0;
    for (size_t i : neutrals)
        for (size_t j : neutrals) {
            if (facts.lightness[i] - facts.lightness[j] < kNeutralStep)
                continue;
            ++pairs;
            if (brightness(cells[i]) + margin < brightness(cells[j]))
                ++inversions;
        }
    return inversions;
}

// Neutral patches of some brightness, neither clipped nor lost in the dark,
// share one hue, which the coloured patches do not (unless the picture
// shows no hues at all).
bool neutralsAlike(const std::vector<CellSample>& cells, const ChartCellFacts& facts,
                   const std::vector<size_t>& neutrals, double brightest)
{
    std::vector<size_t> clear;
    for (size_t i : neutrals) {
        const CellSample& s = cells[i];
        if (telling(s, brightest) && std::max({s.mean[0], s.mean[1], s.mean[2]}) < 250)
            clear.push_back(i);
    }
    if (clear.size() < 2)
        return true;
    double centre[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> channel;
        for (size_t i : clear) {
            double h[3];
            hueOf(cells[i], h);
            channel.push_back(h[k]);
        }
        centre[k] = median(channel);
    }
    std::vector<double> neutralSpread, colourSpread;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (facts.lightness[i] < 0 || !telling(cells[i], brightest))
            continue;
        double h[3];
        hueOf(cells[i], h);
        if (std::find(clear.begin(), clear.end(), i) != clear.end())
            neutralSpread.push_back(hueDistance(h, centre));
        else if (!facts.neutral[i])
            colourSpread.push_back(hueDistance(h, centre));
    }
    const double colours = median(colourSpread);
    return colours < kTellingHueSpread || median(neutralSpread) <= kNeutralHueShare * colours;
}

// Hues keep their order under light of another colour (each channel
// scaled): redder patches stay redder than greener ones, yellower than
// bluer ones. The mean rank correlation of red against green with a*, and
// of red and green against blue with b*; false when the picture shows no
// hues to order (light of one colour, a grey picture).
bool hueOrder(const std::vector<CellSample>& cells, const ChartCellFacts& facts, double brightest, double& order)
{
    if (facts.a.size() != cells.size() || facts.b.size() != cells.size())
        return false;
    double centre[3];
    for (int k = 0; k < 3; ++k) {
        std::vector<double> channel;
        for (const CellSample& s : cells)
            if (telling(s, brightest)) {
                double h[3];
                hueOf(s, h);
                channel.push_back(h[k]);
            }
        centre[k] = median(channel);
    }
    std::vector<double> spread, redGreen, yellowBlue, expectedA, expectedB;
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellSample& s = cells[i];
        if (facts.lightness[i] < 0 || !telling(s, brightest))
            continue;
        double h[3];
        hueOf(s, h);
        spread.push_back(hueDistance(h, centre));
        redGreen.push_back(std::log((s.mean[0] + 1) / (s.mean[1] + 1)));
        yellowBlue.push_back(std::log((0.5 * (s.mean[0] + s.mean[1]) + 1) / (s.mean[2] + 1)));
        expectedA.push_back(facts.a[i]);
        expectedB.push_back(facts.b[i]);
    }
    if (median(spread) < kTellingHueSpread)
        return false;
    order = 0.5 * (rankCorrelation(redGreen, expectedA) + rankCorrelation(yellowBlue, expectedB));
    return true;
}

} // namespace

GridVerdict judgeGrid(const std::vector<CellSample>& cells, const ChartCellFacts& facts, double noise)
{
    GridVerdict v;
    const size_t n = cells.size();
    if (n == 0 || n != size_t(facts.rows) * size_t(facts.columns))
        return v;
    std::vector<double> light;
    for (const CellSample& s : cells)
        if (s.inside)
            light.push_back(brightness(s));
    v.sampled = int(light.size());
    // Every cell must lie in the picture: a cell beyond its edge has no
    // pixels, and its patch would be measured as black.
    if (size_t(v.sampled) != n || v.sampled < 2)
        return v;

    // The range of brightness over the chart, without its extremes.
    std::sort(light.begin(), light.end());
    const double contrast = light[light.size() - 1 - light.size() / 20] - light[light.size() / 20];
    if (contrast < kLeastContrast)
        return v;

    // Even cells: their pixels spread little next to the chart's range.
    const double evenLimit = std::max(kEvenSpread * contrast, 3.0 * noise + 2.0);
    const long even =
        std::count_if(cells.begin(), cells.end(), [&](const CellSample& s) { return s.inside && s.spread <= evenLimit; });
    v.evenShare = double(even) / v.sampled;
    bool passed = v.evenShare >= kEvenShareNeeded;

    if (facts.hasReference() && facts.lightness.size() == n && facts.neutral.size() == n) {
        const double brightest = light.back();
        v.lightnessOrder = lightnessOrder(cells, facts);
        std::vector<size_t> neutrals;
        for (size_t i = 0; i < n; ++i)
            if (cells[i].inside && facts.neutral[i] && facts.lightness[i] >= 0)
                neutrals.push_back(i);
        int pairs = 0;
        v.neutralInversions = neutralInversions(cells, facts, neutrals, 2.0 * noise + 0.02 * contrast, pairs);
        v.neutralsAlike = neutralsAlike(cells, facts, neutrals, brightest);
        const bool hues = hueOrder(cells, facts, brightest, v.hueOrder);
        double orderNeeded = !hues                      ? kOrderNeededWithoutHues
                             : v.hueOrder >= kHuesAgree ? kOrderNeededWithHues
                                                        : kOrderNeededAgainstHues;
        if (neutrals.size() < 3)
            orderNeeded += kOrderNeededWithoutNeutrals;
        passed = passed && v.lightnessOrder >= orderNeeded && v.neutralInversions <= pairs / 20 && v.neutralsAlike;
    }
    v.found = passed;
    v.score = v.evenShare + v.lightnessOrder + v.hueOrder - 0.1 * v.neutralInversions;
    return v;
}
