#include "engine/GridShaper.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Share of the identity mixed into every curve: keeps the curve rising where
// the response is flat (a saturated channel), so no two device values share a
// table value over a whole stretch.
constexpr double kIdentityShare = 0.02;

// L* / 100 of a relative luminance y (0..1).
double lightness(double y)
{
    constexpr double kEpsilon = 216.0 / 24389.0;
    constexpr double kKappa = 24389.0 / 27.0;
    y = std::min(std::max(y, 0.0), 1.0);
    return y > kEpsilon ? 1.16 * std::cbrt(y) - 0.16 : kKappa * y / 100.0;
}

uint16_t toTable(double u)
{
    return uint16_t(std::lround(std::min(std::max(u, 0.0), 1.0) * 65535.0));
}

} // namespace

void BuildGridShaper(uint16_t* table, int entries, const ChannelResponse& response, const double* anchors,
                     int anchorCount, int points, double white)
{
    if (!table || entries < 2)
        return;
    const double last = entries - 1;
    std::vector<double> y(static_cast<size_t>(entries));
    for (int k = 0; k < entries; ++k)
        y[size_t(k)] = response ? response(k / last) : k / last;
    const double low = y.front(), high = y.back();
    const bool usable = std::isfinite(low) && std::isfinite(high) && high > low
        && std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); });
    std::vector<double> u(static_cast<size_t>(entries));
    double running = 0.0;
    for (int k = 0; k < entries; ++k) {
        const double d = k / last;
        if (usable)
            running = std::max(running, lightness((y[size_t(k)] - low) / (high - low)));
        u[size_t(k)] = usable ? (1.0 - kIdentityShare) * running + kIdentityShare * d : d;
    }
    // The curve's value at the white, as a reader interpolates the table;
    // below it the curve is scaled up to kLeastShareToWhite there, above it
    // the rest is scaled down to fill what is left.
    if (usable && white > 0.0 && white < 1.0) {
        const double at = white * last;
        const int k = std::min(int(at), entries - 2);
        const double share = u[size_t(k)] + (at - k) * (u[size_t(k + 1)] - u[size_t(k)]);
        if (share > 0.0 && share < kLeastShareToWhite)
            for (double& v : u)
                v = v <= share ? v * kLeastShareToWhite / share
                               : kLeastShareToWhite + (v - share) * (1.0 - kLeastShareToWhite) / (1.0 - share);
    }

    // Each anchor onto its nearest inner node: a piecewise-linear stretch of
    // the curve's values between the anchors (and the ends, which stay).
    if (usable && points >= 3) {
        std::vector<std::pair<double, double>> knots{{0.0, 0.0}};
        std::vector<double> sorted, kept;
        for (int i = 0; i < anchorCount; ++i)
            if (anchors[i] > 0.0 && anchors[i] < 1.0)
                sorted.push_back(anchors[i]);
        std::sort(sorted.begin(), sorted.end());
        for (const double anchor : sorted) {
            // The curve's value at the anchor, as a reader interpolates the table.
            const double at = anchor * last;
            const int k = std::min(int(at), entries - 2);
            const double value = u[size_t(k)] + (at - k) * (u[size_t(k + 1)] - u[size_t(k)]);
            const double node = std::min(std::max(std::round(value * (points - 1)), 1.0), points - 2.0) / (points - 1);
            if (value > knots.back().first && node > knots.back().second && value < 1.0) {
                knots.push_back({value, node});
                kept.push_back(anchor);
            }
        }
        knots.push_back({1.0, 1.0});
        if (knots.size() > 2)
            for (double& v : u) {
                size_t i = 1;
                while (i + 1 < knots.size() && v > knots[i].first)
                    ++i;
                const auto& a = knots[i - 1];
                const auto& b = knots[i];
                v = a.second + (v - a.first) * (b.second - a.second) / (b.first - a.first);
            }
        // The stretch bends the curve inside the table segment that holds an
        // anchor; the segment's entries move so that a reader's interpolation
        // meets the node at the anchor itself: both together inside the
        // table, the inner one alone in the first and the last segment,
        // whose outer entries stay black and white (a linear shot's black
        // lies in the first).
        for (const double anchor : kept) {
            const double at = anchor * last;
            const int k = std::min(int(at), entries - 2);
            const double f = at - k;
            double& low = u[size_t(k)];
            double& high = u[size_t(k + 1)];
            const double value = low + f * (high - low);
            const double node = std::round(value * (points - 1)) / (points - 1);
            const double below = k > 0 ? u[size_t(k - 1)] : 0.0;
            const double above = k + 2 < entries ? u[size_t(k + 2)] : 1.0;
            if (k > 0 && k + 2 < entries) {
                const double shift = node - value;
                if (low + shift >= below && high + shift <= above) {
                    low += shift;
                    high += shift;
                }
            } else if (k == 0 && k + 2 < entries && f > 0.0) {
                const double moved = (node - (1.0 - f) * low) / f;
                if (moved >= low && moved <= above)
                    high = moved;
            } else if (k > 0 && f < 1.0) {
                const double moved = (node - f * high) / (1.0 - f);
                if (moved >= below && moved <= high)
                    low = moved;
            }
        }
    }
    for (int k = 0; k < entries; ++k)
        table[k] = toTable(u[size_t(k)]);
    table[0] = 0;
    table[entries - 1] = 65535;
}

void RespaceGridShaperBelow(uint16_t* table, int entries, double below, const ChannelResponse& response)
{
    if (!table || entries < 2 || !(below > 0.0) || below > 1.0)
        return;
    const double last = entries - 1;
    const int end = std::min(int(below * last), entries - 1); // the first entry left alone
    if (end < 2)
        return;
    const double top = table[end] / 65535.0;
    const double atEnd = response ? response(end / last) : 0.0;
    const bool rises = std::isfinite(atEnd) && atEnd > 0.0;
    double running = 0.0;
    for (int k = 1; k < end; ++k) {
        const double d = k / last;
        double share = d * last / end;
        if (rises) {
            const double y = response(d);
            // The response's lightness as a share of its lightness at `end`.
            if (std::isfinite(y))
                running = std::max(running, lightness(std::min(y, atEnd)));
            share = running / lightness(atEnd);
        }
        table[k] = toTable(std::min(share, 1.0) * top);
    }
}

double GridShaperValue(const uint16_t* table, int entries, double d)
{
    d = std::min(std::max(d, 0.0), 1.0);
    if (!table || entries < 2)
        return d;
    const double at = d * (entries - 1);
    const int k = std::min(int(at), entries - 2);
    const double f = at - k;
    return (table[k] + f * (table[k + 1] - table[k])) / 65535.0;
}

double GridShaperInverse(const uint16_t* table, int entries, double u)
{
    if (!table || entries < 2)
        return std::min(std::max(u, 0.0), 1.0);
    const double target = std::min(std::max(u, 0.0), 1.0) * 65535.0;
    // The first entry at or above the target; the segment before it holds it.
    const uint16_t* end = table + entries;
    const uint16_t* above = std::lower_bound(table, end, target, [](uint16_t v, double t) { return v < t; });
    if (above == table)
        return 0.0;
    if (above == end)
        return 1.0;
    const int k = int(above - table) - 1;
    const double t0 = table[k], t1 = table[k + 1];
    const double f = t1 > t0 ? (target - t0) / (t1 - t0) : 0.0;
    return (k + f) / (entries - 1);
}

void GridShaperNodes(const uint16_t* table, int entries, int points, double* nodes)
{
    for (int i = 0; i < points; ++i)
        nodes[i] = points > 1 ? GridShaperInverse(table, entries, double(i) / (points - 1)) : 0.0;
}
