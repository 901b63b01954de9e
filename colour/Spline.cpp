#include "colour/Spline.h"

#include <cstdio>
#include <new>

ResultCode splineSecondDerivatives(const float x[], const float y[], int n, bool naturalEnds, float y2[])
{
    if (n <= 0)
        return resultSuccess;
    if (n == 1) {
        y2[0] = 0.0f;
        return resultSuccess;
    }
    float* u = new (std::nothrow) float[static_cast<size_t>(n)];
    if (!u)
        return errOutOfMemory;
    if (naturalEnds) {
        y2[0] = u[0] = 0.0f;
    } else { // slope 0 at the start
        y2[0] = -0.5f;
        u[0] = 3.0f / (x[1] - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
    }
    for (int i = 1; i < n - 1; ++i) {
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        const float slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0f * slopes / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    float qn = 0.0f, un = 0.0f;
    if (!naturalEnds) { // slope 0 at the end
        const float h = x[n - 1] - x[n - 2];
        qn = 0.5f;
        un = -3.0f / h * (y[n - 1] - y[n - 2]) / h;
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f);
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    delete[] u;
    return resultSuccess;
}

void splineEvaluate(const float x[], const float y[], const float y2[], int n, float position, float& value)
{
    if (n <= 0) {
        value = 0.0f;
        return;
    }
    if (n == 1) {
        value = y[0];
        return;
    }
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (position < x[mid])
            hi = mid;
        else
            lo = mid;
    }
    const float h = x[hi] - x[lo];
    if (h == 0.0f) {
        std::fputs("bad x[] input values, must be distinct!\n", stderr);
        value = y[lo];
        return;
    }
    const float a = (x[hi] - position) / h;
    const float b = (position - x[lo]) / h;
    value = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
}

float rescaleCurveBySpline(std::vector<std::pair<float, float>> points, float yScale, float position)
{
    try {
        const int n = static_cast<int>(points.size());
        std::vector<float> x(points.size()), y(points.size()), y2(points.size());
        for (int i = 0; i < n; ++i) {
            x[i] = points[i].first;
            y[i] = points[i].second * yScale;
        }
        if (splineSecondDerivatives(x.data(), y.data(), n, true, y2.data()) != resultSuccess)
            return 0.0f;
        float value = 0.0f;
        splineEvaluate(x.data(), y.data(), y2.data(), n, position, value);
        return value;
    } catch (const std::bad_alloc&) {
        return 0.0f;
    }
}
