/*
 * Interpolates a smooth curve through control points kept in a map sorted by x. Changing the
 * points drops the derived vectors, and the next evaluation or indexed read rebuilds them through
 * calculate(). That step solves for the second derivative at each point, and getValue() then
 * blends the two points around x with their second derivatives.
 */
#include "framework/tSRO_Spline1.h"

#include <cstddef>

tSRO_Spline1::tSRO_Spline1(const std::map<double, double>& points)
    : m_points(points)
{
}

void tSRO_Spline1::invalidate()
{
    m_xs.clear();
    m_ys.clear();
    m_y2.clear();
    m_calculated = false;
}

void tSRO_Spline1::addPoint(double x, double y)
{
    m_points[x] = y;
    invalidate();
}

void tSRO_Spline1::clear()
{
    m_points.clear();
    invalidate();
}

void tSRO_Spline1::calculate()
{
    invalidate();
    if (m_points.empty())
        return;
    // Map order makes m_xs strictly ascending, which the divisions below and the bisection in
    // getValue() rely on.
    for (const auto& p : m_points) {
        m_xs.push_back(p.first);
        m_ys.push_back(p.second);
    }
    const size_t n = m_xs.size();
    m_y2.assign(n, 0.0);
    // A single point has no interval to bend: its curve is the constant
    // level, with a zero second derivative.
    if (n >= 2) {
        const std::vector<double>& x = m_xs;
        const std::vector<double>& y = m_ys;
        std::vector<double> u(n, 0.0);
        // Forward sweep of the tridiagonal system; m_y2 holds the elimination factors for now. For
        // (0,0), (1,1), (2,0) the middle point gets sig 0.5, p 2, factor -0.25 and u -3.
        for (size_t i = 1; i + 1 < n; ++i) {
            const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
            const double p = sig * m_y2[i - 1] + 2.0;
            m_y2[i] = (sig - 1.0) / p;
            u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
            u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
        }
        m_y2[n - 1] = 0.0;
        // Back substitution turns the factors into second derivatives, from n - 2 down to 0;
        // testing before the decrement keeps the unsigned index from wrapping. The example above
        // ends with 0, -3, 0.
        for (size_t k = n - 1; k-- > 0;)
            m_y2[k] = m_y2[k] * m_y2[k + 1] + u[k];
    }
    m_calculated = true;
}

double tSRO_Spline1::getValue(double x, double scale)
{
    if (m_points.empty())
        return x;
    if (!m_calculated)
        calculate();

    const size_t n = m_xs.size();
    double value;
    if (n == 1) {
        value = m_ys[0];
    } else {
        size_t lo = 0;
        size_t hi = n - 1;
        // Bisects to neighbouring points. An x below the first point leaves the first interval and
        // one beyond the last leaves the last, which gives the extrapolation.
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (x < m_xs[mid])
                hi = mid;
            else
                lo = mid;
        }
        const float h = static_cast<float>(m_xs[hi] - m_xs[lo]);
        if (h == 0.0f)
            return (m_ys[hi] + m_ys[lo]) / 2.0;
        const float a = static_cast<float>((m_xs[hi] - x) / h);
        const float b = static_cast<float>((x - m_xs[lo]) / h);
        // A stretch pinned at 1.0 on both ends stays exactly at 1.0: curves
        // that saturate must not overshoot into values above white.
        if (m_ys[lo] == 1.0 && m_ys[hi] == 1.0) {
            value = 1.0;
        } else {
            const float a3 = a * a * a - a;
            const float b3 = b * b * b - b;
            const float h2 = h * h;
            // Linear blend plus cubic correction, which vanishes at both points. In the example, x
            // = 0.5 gives 0.5 + (-0.375 * -3) / 6 = 0.6875.
            value = a * m_ys[lo] + b * m_ys[hi] + (a3 * m_y2[lo] + b3 * m_y2[hi]) * h2 / 6.0;
        }
    }
    if (scale != 1.0)
        value *= scale;
    return value;
}

tSRO_Spline1 tSRO_Spline1::getInverse() const
{
    tSRO_Spline1 inverse;
    // Ascending x, so a later (larger) x replaces an earlier one at the same y.
    for (const auto& p : m_points)
        inverse.m_points[p.second] = p.first;
    return inverse;
}

double tSRO_Spline1::xAt(int index)
{
    if (!m_calculated)
        calculate();
    // Without points the vectors stay empty and each index gives 0.0, which looks the same as a
    // point at 0; count() tells them apart.
    if (index < 0 || static_cast<size_t>(index) >= m_xs.size())
        return 0.0;
    return m_xs[static_cast<size_t>(index)];
}

double tSRO_Spline1::yAt(int index)
{
    if (!m_calculated)
        calculate();
    if (index < 0 || static_cast<size_t>(index) >= m_ys.size())
        return 0.0;
    return m_ys[static_cast<size_t>(index)];
}
