#include "framework/tSRO_Spline1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <vector>

namespace {

// A natural cubic spline in polynomial form, S(x) = y_i + b d + c d^2 + e d^3
// with d = x - x_i, from the moments of the usual tridiagonal system.
class NaturalSpline {
public:
    explicit NaturalSpline(const std::map<double, double>& points)
    {
        for (const auto& p : points) {
            x_.push_back(p.first);
            y_.push_back(p.second);
        }
        const size_t n = x_.size();
        std::vector<double> h(n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
            h[i] = x_[i + 1] - x_[i];
        moments_.assign(n, 0.0);
        if (n > 2) {
            // Thomas algorithm over the inner moments.
            const size_t m = n - 2;
            std::vector<double> diag(m), upper(m), rhs(m);
            for (size_t k = 0; k < m; ++k) {
                const size_t i = k + 1;
                diag[k] = 2.0 * (h[i - 1] + h[i]);
                upper[k] = h[i];
                rhs[k] = 6.0 * ((y_[i + 1] - y_[i]) / h[i] - (y_[i] - y_[i - 1]) / h[i - 1]);
            }
            for (size_t k = 1; k < m; ++k) {
                const double f = h[k] / diag[k - 1]; // lower of row k is h[k]
                diag[k] -= f * upper[k - 1];
                rhs[k] -= f * rhs[k - 1];
            }
            std::vector<double> inner(m);
            inner[m - 1] = rhs[m - 1] / diag[m - 1];
            for (size_t k = m - 1; k-- > 0;)
                inner[k] = (rhs[k] - upper[k] * inner[k + 1]) / diag[k];
            for (size_t k = 0; k < m; ++k)
                moments_[k + 1] = inner[k];
        }
    }

    double operator()(double x) const
    {
        size_t i = 0;
        while (i + 2 < x_.size() && x >= x_[i + 1])
            ++i;
        const double h = x_[i + 1] - x_[i];
        const double d = x - x_[i];
        const double b = (y_[i + 1] - y_[i]) / h - h * (2.0 * moments_[i] + moments_[i + 1]) / 6.0;
        const double c = moments_[i] / 2.0;
        const double e = (moments_[i + 1] - moments_[i]) / (6.0 * h);
        return y_[i] + d * (b + d * (c + d * e));
    }

    // What single-precision interval weights and width can move a value by.
    double tolerance() const
    {
        double ys = 0, bend = 0;
        for (size_t i = 0; i < x_.size(); ++i) {
            ys = std::max(ys, std::fabs(y_[i]));
            if (i + 1 < x_.size()) {
                const double h = x_[i + 1] - x_[i];
                bend = std::max(bend, std::fabs(moments_[i]) * h * h);
            }
        }
        return 8 * FLT_EPSILON * (ys + bend);
    }

    const std::vector<double>& xs() const { return x_; }

private:
    std::vector<double> x_, y_, moments_;
};

} // namespace

TEST(Spline1, AgreesWithAnIndependentNaturalSpline)
{
    const std::map<double, double> cases[] = {
        {{0, 0}, {1, 1}},
        {{0, 0}, {0.25, 0.4}, {0.5, 0.62}, {1, 1}},
        {{0, 0.02}, {0.05, 0.1}, {0.11, 0.3}, {0.5, 0.55}, {0.52, 0.6}, {0.9, 0.93}, {1, 0.98}},
        {{0, 0}, {12.7, 40.2}, {49.8, 58.82}, {80, 91.5}, {100, 100}},
        {{-3, 5}, {-1, -2}, {0.5, 7}, {2, 1}, {6, -4}},
    };
    for (const auto& points : cases) {
        tSRO_Spline1 spline(points);
        const NaturalSpline oracle(points);
        const double lo = oracle.xs().front(), hi = oracle.xs().back();
        const double span = hi - lo;
        // Inside the points, on every knot, and a little past each end.
        std::vector<double> xs = oracle.xs();
        for (int k = -20; k <= 220; ++k)
            xs.push_back(lo + span * k / 200.0);
        for (double x : xs) {
            SCOPED_TRACE(testing::Message() << points.size() << " points, x = " << x);
            EXPECT_NEAR(spline.getValue(x), oracle(x), oracle.tolerance());
            EXPECT_NEAR(spline.getValue(x, 2.5), 2.5 * oracle(x), 2.5 * oracle.tolerance());
        }
    }
}

TEST(Spline1, SpecialCurves)
{
    struct Case {
        const char* name;
        std::map<double, double> points;
        double x;
        double scale;
        double expected;
    };
    const Case cases[] = {
        {"no points: the argument, unscaled", {}, 0.3, 2.0, 0.3},
        {"one point: constant", {{0.4, 0.7}}, 0.9, 1.0, 0.7},
        {"one point: constant, scaled", {{0.4, 0.7}}, -2.0, 2.0, 1.4},
        // Both ends at 1.0 stay exactly 1.0 although the neighbours bend the cubic.
        {"pinned at 1.0", {{0, 0}, {0.6, 1.0}, {0.8, 1.0}, {0.9, 0.2}}, 0.7, 1.0, 1.0},
        {"pinned at 1.0, scaled", {{0, 0}, {0.6, 1.0}, {0.8, 1.0}, {0.9, 0.2}}, 0.65, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_Spline1 spline(c.points);
        EXPECT_EQ(spline.getValue(c.x, c.scale), c.expected);
    }
}

TEST(Spline1, InverseAndPointAccess)
{
    tSRO_Spline1 spline;
    EXPECT_TRUE(spline.isEmpty());
    spline.addPoint(1, 0.5);
    spline.addPoint(0, 0);
    spline.addPoint(0.5, 0.5);
    EXPECT_EQ(spline.count(), 3);
    EXPECT_EQ(spline.xAt(1), 0.5);
    EXPECT_EQ(spline.yAt(2), 0.5);
    EXPECT_EQ(spline.xAt(3), 0.0);
    EXPECT_EQ(spline.yAt(-1), 0.0);

    // Equal y values collapse to the point with the largest x.
    tSRO_Spline1 inverse = spline.getInverse();
    EXPECT_EQ(inverse.points(), (std::map<double, double>{{0, 0}, {0.5, 1}}));

    // A change is seen by the next evaluation; a copy keeps its own points.
    tSRO_Spline1 copy;
    copy = spline;
    spline.addPoint(0.5, 0.25);
    EXPECT_NEAR(spline.getValue(0.5), 0.25, 1e-7);
    EXPECT_NEAR(copy.getValue(0.5), 0.5, 1e-7);
    spline.clear();
    EXPECT_TRUE(spline.isEmpty());
    EXPECT_EQ(spline.getValue(0.7), 0.7);
}
