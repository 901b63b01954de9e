/*
 * Compares two indexable triples component by component under one absolute tolerance and returns a
 * gtest result for use in EXPECT_TRUE.
 */
#pragma once
// Comparisons of colour triples whose failures print both triples.

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

template <typename A, typename B>
testing::AssertionResult triplesNear(const A& actual, const B& expected, double tolerance)
{
    double worst = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = std::fabs(static_cast<double>(actual[i]) - static_cast<double>(expected[i]));
        // Written as a negated <= so that NaN, which fails any ordered comparison, counts as a
        // miss; it is then reported as infinity.
        if (!(d <= tolerance))
            worst = std::isnan(d) ? INFINITY : std::max(worst, d);
    }
    if (worst == 0)
        return testing::AssertionSuccess();
    std::ostringstream out;
    out.precision(9);
    out << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") vs expected (" << expected[0]
        << ", " << expected[1] << ", " << expected[2] << "), off by " << worst << " > " << tolerance;
    return testing::AssertionFailure() << out.str();
}
