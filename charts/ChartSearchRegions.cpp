// The chart search's raw material: a reduced picture, its areas of even
// colour, and plane projections fitted to points.
#include "charts/ChartSearch_p.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace chartsearch {

namespace {

// Each channel is compared on the scale of its own bright values (this
// share of the picture's pixels is brighter), but a channel that never
// gets bright is not blown up into its noise.
constexpr double kBrightShare = 0.005;
// As the floor for the level, this caps a channel's gain at 255 / 40, about 6.4 times.
constexpr int kLeastBright = 40;
// How much an area's pixels may differ from its mean (levels of 255 on
// each channel's scale), by the picture's noise, within these bounds.
constexpr int kLeastEvenness = 10;
constexpr int kMostEvenness = 28;
// A patch's shape: its area against that of a parallelogram with its
// moments (1 for any parallelogram), and its longer side at most this
// many times its shorter.
constexpr double kLeastCompactness = 0.85;
constexpr double kMostCompactness = 1.2;
// The ratio is that of the side lengths: a 20 x 10 rectangle gives 2 and is kept, a 30 x 10 one
// gives 3 and is dropped.
constexpr double kMostElongation = 2.5;

} // namespace

// Sums each block channel by channel, one output row at a time, then divides. Columns and rows
// that do not fill a block are dropped: 1003 pixels at a reduction of 4 give 250, and the last 3
// are not read.
QImage reducedPicture(const QImage& picture, int reduction)
{
    // Both formats keep one QRgb per pixel, which the scan-line casts here and in evenRegions()
    // depend on; alpha is not read.
    QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                     ? picture
                     : picture.convertToFormat(QImage::Format_RGB32);
    if (reduction <= 1 || rgb.isNull())
        return rgb;
    const int w = rgb.width() / reduction, h = rgb.height() / reduction;
    if (w <= 0 || h <= 0)
        return QImage();
    QImage out(w, h, QImage::Format_RGB32);
    std::vector<uint32_t> sums(size_t(w) * 3);
    const uint32_t count = uint32_t(reduction * reduction);
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < reduction; ++dy) {
            const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y * reduction + dy));
            for (int x = 0; x < w; ++x) {
                const QRgb* p = row + x * reduction;
                uint32_t* s = &sums[size_t(x) * 3];
                for (int dx = 0; dx < reduction; ++dx) {
                    s[0] += uint32_t(qRed(p[dx]));
                    s[1] += uint32_t(qGreen(p[dx]));
                    s[2] += uint32_t(qBlue(p[dx]));
                }
            }
        }
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t* s = &sums[size_t(x) * 3];
            // Adding half the count rounds to nearest: a sum of 402 over 4 pixels gives 404 / 4 =
            // 101, where plain division would give 100.
            line[x] = qRgb(int((s[0] + count / 2) / count), int((s[1] + count / 2) / count),
                           int((s[2] + count / 2) / count));
        }
    }
    return out;
}

// Grows areas by flood fill from seeds taken in order of evenness, adding a neighbour while it
// stays near the area's running mean. The tests of size, position and shape come after the
// growing, so a refused area keeps its pixels and they cannot seed another.
std::vector<Region> evenRegions(const QImage& picture, int leastArea)
{
    std::vector<Region> regions;
    const QImage rgb = reducedPicture(picture, 1);
    const int w = rgb.width(), h = rgb.height();
    if (w < 3 || h < 3)
        return regions;
    const size_t n = size_t(w) * size_t(h);

    // Every pixel on each channel's own scale.
    std::vector<int> histogram(256 * 3, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            ++histogram[size_t(qRed(row[x]))];
            ++histogram[256 + size_t(qGreen(row[x]))];
            ++histogram[512 + size_t(qBlue(row[x]))];
        }
    }
    int scale[3];
    for (int k = 0; k < 3; ++k) {
        size_t brighter = 0;
        int level = 255;
        // Steps down from 255 until the levels passed and the next one together hold 0.5% of the
        // pixels, so a few glints do not set the scale: in 100000 pixels, up to 499 brighter ones
        // are passed over.
        while (level > 0 && double(brighter + size_t(histogram[size_t(k * 256 + level)])) < kBrightShare * double(n)) {
            brighter += size_t(histogram[size_t(k * 256 + level)]);
            --level;
        }
        // Fixed point: 256 is a gain of 1.
        scale[k] = int(256.0 * 255.0 / std::max(level, kLeastBright));
    }
    std::vector<uint8_t> px(n * 3);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // With a level of 128 the scale is 510, so 128 becomes 128 * 510 >> 8 = 255; the few
            // brighter pixels would pass 255 and are cut there, before the narrowing to 8 bits.
            p[0] = uint8_t(std::min(255, (qRed(row[x]) * scale[0]) >> 8));
            p[1] = uint8_t(std::min(255, (qGreen(row[x]) * scale[1]) >> 8));
            p[2] = uint8_t(std::min(255, (qBlue(row[x]) * scale[2]) >> 8));
        }
    }
    auto differ = [&](size_t a, size_t b) {
        const uint8_t* p = &px[a * 3];
        const uint8_t* q = &px[b * 3];
        return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
    };

    // How uneven each pixel's neighbourhood is; areas grow from the
    // evenest pixels first, so they start inside patches, not on edges.
    std::vector<uint8_t> edge(n, 255);
    std::vector<int> steps(256, 0);
    // Each pixel is compared with its right and lower neighbours. The last row and column lack one
    // and keep 255, so they come among the last seeds, and they stay out of the histogram of
    // steps.
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const int d = std::max(differ(i, i + 1), differ(i, i + size_t(w)));
            edge[i] = uint8_t(d);
            ++steps[size_t(d)];
        }
    long long seen = 0, total = (long long)(w - 1) * (h - 1);
    int typical = 0;
    // Finds the median step, taken as the picture's noise. A median of 2 gives a limit of 14; 0
    // gives 8, raised to 10, and 7 gives 29, cut to 28.
    while (typical < 255 && 2 * (seen + steps[size_t(typical)]) < total)
        seen += steps[size_t(typical++)];
    const int limit = std::clamp(3 * typical + 8, kLeastEvenness, kMostEvenness);

    // A counting sort by evenness: after the running sum, start[v] is the number of pixels with a
    // step below v, hence the place of the first pixel with step v. The 257th entry takes the
    // count for 255.
    std::vector<int> start(257, 0);
    for (size_t i = 0; i < n; ++i)
        ++start[size_t(edge[i]) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[size_t(start[edge[i]]++)] = uint32_t(i);

    std::vector<int32_t> label(n, -1);
    std::vector<uint32_t> queue;
    queue.reserve(n);
    int32_t next = 0;
    for (uint32_t seed : order) {
        if (label[seed] >= 0)
            continue;
        queue.clear();
        queue.push_back(seed);
        label[seed] = next;
        // These sums are of the scaled colours, for the comparison; raw gathers the picture's own
        // colours for the mean that is handed out.
        long long sum[3] = {px[size_t(seed) * 3], px[size_t(seed) * 3 + 1], px[size_t(seed) * 3 + 2]};
        long long count = 1;
        Region r;
        double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, raw[3] = {0, 0, 0};
        r.left = r.right = int(seed % uint32_t(w));
        r.top = r.bottom = int(seed / uint32_t(w));
        // The queue is both the work list and the list of members: nothing is taken off, so its
        // final size is the area.
        for (size_t q = 0; q < queue.size(); ++q) {
            const uint32_t i = queue[q];
            const int x = int(i % uint32_t(w)), y = int(i / uint32_t(w));
            sx += x;
            sy += y;
            sxx += double(x) * x;
            sxy += double(x) * y;
            syy += double(y) * y;
            const QRgb c = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
            raw[0] += qRed(c);
            raw[1] += qGreen(c);
            raw[2] += qBlue(c);
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y);
            // At the picture's border the pixel itself stands in for the neighbour that would lie
            // outside; it is already labelled, so the loop skips it.
            const uint32_t neighbours[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - uint32_t(w) : i,
                                            y + 1 < h ? i + uint32_t(w) : i};
            for (uint32_t j : neighbours) {
                if (label[j] >= 0)
                    continue;
                const uint8_t* p = &px[size_t(j) * 3];
                bool near = true;
                // Compares with the mean without dividing: with 4 pixels summing to 400 and a
                // limit of 10, a level of 110 gives |440 - 400| = 40 and joins, 111 gives 44 and
                // does not. A pixel refused here stays unlabelled and may still join through
                // another neighbour or another area.
                for (int k = 0; k < 3 && near; ++k)
                    near = std::abs(int(p[k]) * count - sum[k]) <= limit * count;
                if (!near)
                    continue;
                label[j] = next;
                queue.push_back(j);
                for (int k = 0; k < 3; ++k)
                    sum[k] += p[k];
                ++count;
            }
        }
        ++next;
        const double a = double(queue.size());
        if (a < leastArea || r.left == 0 || r.top == 0 || r.right == w - 1 || r.bottom == h - 1)
            continue;
        r.area = int(queue.size());
        r.cx = sx / a;
        r.cy = sy / a;
        // A pixel is a unit square: its own spread adds a twelfth.
        r.xx = sxx / a - r.cx * r.cx + 1.0 / 12;
        r.xy = sxy / a - r.cx * r.cy;
        r.yy = syy / a - r.cy * r.cy + 1.0 / 12;
        const double det = r.xx * r.yy - r.xy * r.xy;
        if (!(det > 0))
            continue;
        // A square of side s has moments s * s / 12, so 12 * sqrt(det) is s * s, its area, and the
        // ratio is 1. Hollow or ragged areas have their pixels spread wider for the same area and
        // fall below.
        const double compactness = a / (12.0 * std::sqrt(det));
        // half + root and half - root are the moments along the area's long and short axes, and
        // the square root of their ratio is the ratio of the sides. The two max() calls absorb
        // rounding.
        const double half = 0.5 * (r.xx + r.yy), root = std::sqrt(std::max(0.0, half * half - det));
        const double elongation = std::sqrt((half + root) / std::max(half - root, 1e-9));
        if (compactness < kLeastCompactness || compactness > kMostCompactness || elongation > kMostElongation)
            continue;
        for (int k = 0; k < 3; ++k)
            r.mean[k] = raw[k] / a;
        regions.push_back(r);
    }
    return regions;
}

// w is zero on the line the projection sends to infinity; such points come back infinite, so
// callers that may meet them have to test for it.
QPointF Projection::map(double x, double y) const
{
    const double w = m[6] * x + m[7] * y + m[8];
    if (w == 0)
        return QPointF(qInf(), qInf());
    return QPointF((m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w);
}

// Divides the adjugate by the determinant. The inverse is written only on success, and the
// comparison also refuses a NaN determinant.
bool Projection::inverted(Projection& inverse) const
{
    const auto& a = m;
    const double c00 = a[4] * a[8] - a[5] * a[7], c01 = a[5] * a[6] - a[3] * a[8], c02 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    if (!(std::fabs(det) > 1e-300))
        return false;
    inverse.m = {c00 / det,
                 (a[2] * a[7] - a[1] * a[8]) / det,
                 (a[1] * a[5] - a[2] * a[4]) / det,
                 c01 / det,
                 (a[0] * a[8] - a[2] * a[6]) / det,
                 (a[2] * a[3] - a[0] * a[5]) / det,
                 c02 / det,
                 (a[1] * a[6] - a[0] * a[7]) / det,
                 (a[0] * a[4] - a[1] * a[3]) / det};
    return true;
}

namespace {

// Shifts and scales points so their centre is the origin and their mean
// distance from it the square root of 2 (well-conditioned fits).
Projection normalising(const std::vector<QPointF>& points)
{
    double cx = 0, cy = 0;
    for (const QPointF& p : points) {
        cx += p.x();
        cy += p.y();
    }
    cx /= double(points.size());
    cy /= double(points.size());
    double d = 0;
    for (const QPointF& p : points)
        d += std::hypot(p.x() - cx, p.y() - cy);
    d /= double(points.size());
    const double s = d > 0 ? std::sqrt(2.0) / d : 1.0;
    Projection t;
    t.m = {s, 0, -s * cx, 0, s, -s * cy, 0, 0, 1};
    return t;
}

// The result applies b first and then a.
Projection product(const Projection& a, const Projection& b)
{
    Projection p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += a.m[size_t(r * 3 + k)] * b.m[size_t(k * 3 + c)];
            p.m[size_t(r * 3 + c)] = s;
        }
    return p;
}

} // namespace

bool solve(std::vector<double>& a, std::vector<double>& b, int n)
{
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[size_t(r * n + col)]) > std::fabs(a[size_t(pivot * n + col)]))
                pivot = r;
        // The bound is absolute, so it suits systems with entries of moderate size, such as those
        // built from normalised points. On failure `a` and `b` are left partly reduced.
        if (!(std::fabs(a[size_t(pivot * n + col)]) > 1e-12))
            return false;
        if (pivot != col) {
            for (int c = 0; c < n; ++c)
                std::swap(a[size_t(col * n + c)], a[size_t(pivot * n + c)]);
            std::swap(b[size_t(col)], b[size_t(pivot)]);
        }
        for (int r = col + 1; r < n; ++r) {
            const double f = a[size_t(r * n + col)] / a[size_t(col * n + col)];
            for (int c = col; c < n; ++c)
                a[size_t(r * n + c)] -= f * a[size_t(col * n + c)];
            b[size_t(r)] -= f * b[size_t(col)];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double s = b[size_t(r)];
        for (int c = r + 1; c < n; ++c)
            s -= a[size_t(r * n + c)] * b[size_t(c)];
        b[size_t(r)] = s / a[size_t(r * n + r)];
    }
    return true;
}

bool fitProjection(const std::vector<QPointF>& from, const std::vector<QPointF>& to, Projection& out)
{
    if (from.size() < 4 || from.size() != to.size())
        return false;
    const Projection tf = normalising(from), tt = normalising(to);
    // Normal equations of the eight unknowns, the ninth being 1.
    std::vector<double> ata(64, 0.0), atb(8, 0.0);
    for (size_t i = 0; i < from.size(); ++i) {
        const QPointF p = tf.map(from[i].x(), from[i].y());
        const QPointF q = tt.map(to[i].x(), to[i].y());
        const double x = p.x(), y = p.y(), u = q.x(), v = q.y();
        // u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1), multiplied out, is linear in the eight
        // unknowns; one row states it for u, the other for v. What is minimised is thus the error
        // of these equations, not the distance in pixels.
        const double rows[2][8] = {{x, y, 1, 0, 0, 0, -x * u, -y * u}, {0, 0, 0, x, y, 1, -x * v, -y * v}};
        const double rhs[2] = {u, v};
        for (int r = 0; r < 2; ++r)
            for (int a = 0; a < 8; ++a) {
                atb[size_t(a)] += rows[r][a] * rhs[r];
                for (int b = 0; b < 8; ++b)
                    ata[size_t(a * 8 + b)] += rows[r][a] * rows[r][b];
            }
    }
    if (!solve(ata, atb, 8))
        return false;
    Projection h;
    h.m = {atb[0], atb[1], atb[2], atb[3], atb[4], atb[5], atb[6], atb[7], 1.0};
    Projection back;
    if (!tt.inverted(back))
        return false;
    // Read from the right: tf normalises, h projects, back returns to the scale of `to`. `out` is
    // written before the check below, so it counts only when the result is true.
    out = product(product(back, h), tf);
    for (double v : out.m)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace chartsearch
