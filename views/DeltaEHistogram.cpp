#include "views/DeltaEHistogram.h"

#include <algorithm>

void histogramAdd(DeltaEHistogram& histogram, double key, int32_t n)
{
    histogram[key] += n;
}

void histogramMerge(DeltaEHistogram& histogram, const DeltaEHistogram& other)
{
    for (const auto& [key, count] : other)
        histogramAdd(histogram, key, count);
}

bool histogramIsEmpty(const DeltaEHistogram& histogram)
{
    return histogram.empty();
}

namespace {

double totalCount(const DeltaEHistogram& histogram)
{
    double total = 0;
    for (const auto& entry : histogram)
        total += entry.second;
    return total;
}

} // namespace

double histogramMean(const DeltaEHistogram& histogram)
{
    const double total = totalCount(histogram);
    if (histogram.empty() || total <= 0)
        return 0;
    double weighted = 0;
    for (const auto& [key, count] : histogram)
        weighted += key * count;
    return weighted / total;
}

double histogramQuantile(const DeltaEHistogram& histogram, double q)
{
    const double total = totalCount(histogram);
    if (histogram.empty() || total <= 0)
        return 0;
    q = std::max(std::min(q, 1.0), 0.0);
    // The running count is compared with the product as it comes out in
    // doubles, so 0.1 x 30 lands just past an entry boundary, not on it.
    const double target = q * total;
    double running = 0;
    auto previous = histogram.end();
    for (auto it = histogram.begin(); it != histogram.end(); previous = it, ++it) {
        running += it->second;
        if (running == target)
            return it->first;
        if (running > target)
            return previous == histogram.end() ? it->first : (it->first + previous->first) / 2;
    }
    return 0;
}

double histogramMedian(const DeltaEHistogram& histogram)
{
    return histogramQuantile(histogram, 0.5);
}
