#include "colour/Spline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A textbook natural cubic spline, solved independently in double precision:
// the interior second derivatives M from the dense system
//   h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (d[i] - d[i-1]),
// with M at both ends 0.
std::vector<double> naturalMoments(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t n = x.size();
    std::vector<double> M(n, 0.0);
    if (n < 3)
        return M;
    const size_t m = n - 2;
    std::vector<std::vector<double>> A(m, std::vector<double>(m + 1, 0.0));
    for (size_t r = 0; r < m; ++r) {
        const size_t i = r + 1;
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        if (r > 0)
            A[r][r - 1] = h0;
        A[r][r] = 2 * (h0 + h1);
        if (r + 1 < m)
            A[r][r + 1] = h1;
        A[r][m] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    }
    for (size_t c = 0; c < m; ++c)
        for (size_t r = c + 1; r < m; ++r) {
            const double f = A[r][c] / A[c][c];
            for (size_t k = c; k <= m; ++k)
                A[r][k] -= f * A[c][k];
        }
    for (size_t r = m; r-- > 0;) {
        double s = A[r][m];
        for (size_t k = r + 1; k < m; ++k)
            s -= A[r][k] * M[k + 1];
        M[r + 1] = s / A[r][r];
    }
    return M;
}

double evaluate(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& M, double p)
{
    size_t i = 0;
    while (i + 2 < x.size() && p > x[i + 1])
        ++i;
    const double h = x[i + 1] - x[i];
    const double a = (x[i + 1] - p) / h, b = (p - x[i]) / h;
    return a * y[i] + b * y[i + 1] + ((a * a * a - a) * M[i] + (b * b * b - b) * M[i + 1]) * h * h / 6;
}

} // namespace

TEST(Spline, NaturalSplineMatchesATextbookSolution)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> gap(0.5f, 8.0f), value(-1.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial) {
        const int n = 3 + trial % 7;
        std::vector<float> x(n), y(n), y2(n);
        std::vector<double> xd(n), yd(n);
        float at = 0;
        for (int i = 0; i < n; ++i) {
            at += gap(rng);
            x[i] = at, y[i] = value(rng);
            xd[i] = x[i], yd[i] = y[i];
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << n << " knots");
        ASSERT_EQ(splineSecondDerivatives(x.data(), y.data(), n, true, y2.data()), resultSuccess);
        const std::vector<double> M = naturalMoments(xd, yd);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(y2[i], M[i], 1e-4) << "knot " << i;
        for (int s = 0; s <= 50; ++s) {
            const float p = x[0] + (x[n - 1] - x[0]) * s / 50.0f;
            float v;
            splineEvaluate(x.data(), y.data(), y2.data(), n, p, v);
            EXPECT_NEAR(v, evaluate(xd, yd, M, p), 1e-5) << "at " << p;
        }
    }
}

TEST(Spline, FixedEndsHaveZeroSlope)
{
    const float x[] = {0, 1, 3, 4}, y[] = {0, 2, 1, 5};
    float y2[4], lo, hi, top, topIn;
    ASSERT_EQ(splineSecondDerivatives(x, y, 4, false, y2), resultSuccess);
    splineEvaluate(x, y, y2, 4, 0.0f, lo);
    splineEvaluate(x, y, y2, 4, 0.001f, hi);
    EXPECT_NEAR((hi - lo) / 0.001f, 0.0, 0.02);
    splineEvaluate(x, y, y2, 4, 4.0f, top);
    splineEvaluate(x, y, y2, 4, 3.999f, topIn);
    EXPECT_NEAR((top - topIn) / 0.001f, 0.0, 0.05);
    for (int i = 0; i < 4; ++i) {
        float v;
        splineEvaluate(x, y, y2, 4, x[i], v);
        EXPECT_NEAR(v, y[i], 1e-5) << "knot " << i;
    }
}

TEST(Spline, EqualKnotsAreReportedNotDividedBy)
{
    const float x[] = {0, 2, 2, 4}, y[] = {0, 1, 3, 4}, y2[] = {0, 0, 0, 0};
    float v = -1;
    testing::internal::CaptureStderr();
    // The bisection brackets the equal pair only from a position between them.
    const float sameX[] = {2, 2}, sameY[] = {7, 9};
    splineEvaluate(sameX, sameY, y2, 2, 2.0f, v);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bad x[] input values, must be distinct!"), std::string::npos);
    EXPECT_EQ(v, 7.0f);
    splineEvaluate(x, y, y2, 4, 3.0f, v);
    EXPECT_FALSE(std::isnan(v));
}

TEST(Spline, RescaleCurveThroughKnots)
{
    const std::vector<std::pair<float, float>> knots = {{0, 0}, {50, 60}, {100, 100}};
    EXPECT_NEAR(rescaleCurveBySpline(knots, 1.0f, 50), 60, 1e-4);
    EXPECT_NEAR(rescaleCurveBySpline(knots, 1.0f, 0), 0, 1e-4);
    EXPECT_NEAR(rescaleCurveBySpline(knots, 1.0f, 100), 100, 1e-4);
    EXPECT_NEAR(rescaleCurveBySpline(knots, 2.0f, 50), 120, 1e-4);
    const float between = rescaleCurveBySpline(knots, 1.0f, 25);
    EXPECT_GT(between, 25.0f);
    EXPECT_LT(between, 60.0f);

    // The chart target's lift of the dark end: the knee at (127, 150) / 2.55.
    const std::vector<std::pair<float, float>> lift = {{0, 0}, {127 / 2.55f, 150 / 2.55f}, {100, 100}};
    EXPECT_NEAR(rescaleCurveBySpline(lift, 1.0f, 127 / 2.55f), 150 / 2.55f, 1e-4);
}
