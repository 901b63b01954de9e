#include "framework/tSRO_BezierLut.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Truncates toward zero into a range where every later index step stays
// exact; positions far outside the table (points off the 0 to 100 scale, or
// not numbers at all) behave as positions just outside it.
long long truncatedIndex(double position, int n)
{
    constexpr double farBelow = -1e15;
    if (!(position > farBelow))
        return static_cast<long long>(farBelow);
    if (position > n)
        return n;
    return static_cast<long long>(position);
}

} // namespace

void tSRO_BezierLut::invalidate()
{
    m_xs.clear();
    m_ys.clear();
    m_lut.clear();
    m_fine.clear();
    m_arraysValid = false;
    m_lutValid = false;
}

void tSRO_BezierLut::addPoint(double x, double y)
{
    m_points[x] = y;
    invalidate();
}

void tSRO_BezierLut::clear()
{
    m_points.clear();
    invalidate();
}

void tSRO_BezierLut::setLutSize(int size)
{
    if (size == m_lutSize)
        return;
    m_lutSize = size;
    invalidate();
}

void tSRO_BezierLut::setMaxValue(int maximum)
{
    if (static_cast<double>(maximum) == m_maxValue)
        return;
    m_maxValue = maximum;
    invalidate();
}

void tSRO_BezierLut::rebuildArrays()
{
    invalidate();
    // One point gives no segment to sample; a table without entries has
    // nothing to hold.
    if (m_points.size() < 2 || m_lutSize <= 0)
        return;
    for (const auto& p : m_points) {
        m_xs.push_back(p.first);
        m_ys.push_back(p.second);
    }
    m_lut.resize(static_cast<size_t>(m_lutSize));
    m_fine.assign(static_cast<size_t>(m_lutSize), 0.0);
    m_arraysValid = true;
}

void tSRO_BezierLut::calculateLut()
{
    if (!m_arraysValid)
        rebuildArrays();
    if (!m_arraysValid)
        return;

    const int n = m_lutSize;
    const double maxValue = m_maxValue;
    const size_t m = m_xs.size();

    // Longer tables need finer sampling so that every entry receives samples.
    const double step = n <= 256 ? 0.001 : (n <= 4096 ? 0.0001 : 0.00001);

    std::vector<double> X(m);
    std::vector<double> Y(m);
    for (size_t k = 0; k < m; ++k) {
        X[k] = (n - 1) * m_xs[k] / 100.0;
        Y[k] = m_ys[k] * maxValue / 100.0;
    }

    std::fill(m_fine.begin(), m_fine.end(), -999999.0);

    // Entries before the first point hold the first point's level, taken as
    // a whole number on the 0 to 100 scale.
    const long long i0 = truncatedIndex(X[0], n);
    const double leading = std::trunc(m_ys[0]) * maxValue / 100.0;
    for (long long j = 0; j <= i0 && j < n; ++j)
        m_fine[static_cast<size_t>(j)] = leading;

    long long i = i0;
    for (size_t k = 0; k + 1 < m; ++k) {
        const double x0 = X[k], y0 = Y[k];
        const double x3 = X[k + 1], y3 = Y[k + 1];
        const double xBefore = k > 0 ? X[k - 1] : x0;
        const double yBefore = k > 0 ? Y[k - 1] : y0;
        const double xAfter = k + 2 < m ? X[k + 2] : x3;
        const double yAfter = k + 2 < m ? Y[k + 2] : y3;

        const double x1 = x0 + 0.25 * (x3 - x0);
        const double x2 = x0 + 0.75 * (x3 - x0);
        const double spanBefore = x3 - xBefore;
        const double y1 = spanBefore == 0.0 ? y0 : y0 + (y3 - yBefore) * (x1 - x0) / spanBefore;
        const double spanAfter = xAfter - x0;
        const double y2 = spanAfter == 0.0 ? y3 : y3 - (x3 - x2) * (yAfter - y0) / spanAfter;

        // Each entry gets the mean of the samples that fell into it; the
        // sample that crosses into the next entry is not part of that mean.
        double sum = 0.0;
        long long count = 0;
        for (double t = 0.0; t <= 1.01; t += step) {
            const double u = 1.0 - t;
            const double w0 = u * u * u;
            const double w1 = 3.0 * t * u * u;
            const double w2 = 3.0 * t * t * u;
            const double w3 = t * t * t;
            const double bx = w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3;
            const double by = w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3;
            if (bx > static_cast<double>(i) + 0.5) {
                const double value = count != 0 ? sum / static_cast<double>(count) : by;
                if (i < n) {
                    if (i > 0)
                        m_fine[static_cast<size_t>(i)] = value;
                    ++i;
                }
                sum = value;
                count = 1;
            } else {
                sum += by;
                ++count;
            }
        }
    }

    const long long tail = std::max<long long>(0, truncatedIndex(X[m - 1], n));
    for (long long j = tail; j < n; ++j)
        m_fine[static_cast<size_t>(j)] = Y[m - 1];

    for (size_t j = 0; j < m_fine.size(); ++j) {
        double v = m_fine[j];
        if (v > maxValue)
            v = maxValue;
        if (!(v > 0.0))
            v = 0.0;
        m_lut[j] = static_cast<int>(std::floor(v + 0.5));
    }
    m_lutValid = true;
}

const std::vector<int>& tSRO_BezierLut::getLut()
{
    if (!m_lutValid)
        calculateLut();
    return m_lut;
}

double tSRO_BezierLut::getValue(double x)
{
    if (!m_lutValid)
        calculateLut();
    const int n = m_lutSize;
    if (!m_lutValid || !(m_maxValue > 0.0) || n <= 0 || m_fine.size() != static_cast<size_t>(n))
        return 0.0;
    if (!(x > 0.0))
        x = 0.0;
    if (x > 1.0)
        x = 1.0;
    const double f = (n - 1) * x;
    const int i = static_cast<int>(f);
    const double w = f - i;
    const double lower = m_fine[static_cast<size_t>(std::min(i, n - 1))];
    const double upper = m_fine[static_cast<size_t>(std::min(i + 1, n - 1))];
    return ((1.0 - w) * lower + w * upper) / m_maxValue;
}
