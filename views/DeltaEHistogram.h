#pragma once
// The delta-E values of a shot's evaluated patches as an ordered map from the
// unrounded value to its count, with mean and quantiles. The patch grid fills
// one per statistics build; the chart item merges them per illuminant.

#include <cstdint>
#include <map>

using DeltaEHistogram = std::map<double, int32_t>;

// Adds n to the key's count (a new key starts at n).
void histogramAdd(DeltaEHistogram& histogram, double key, int32_t n);
void histogramMerge(DeltaEHistogram& histogram, const DeltaEHistogram& other);
bool histogramIsEmpty(const DeltaEHistogram& histogram);
// Count-weighted mean of the keys; 0 without a positive total.
double histogramMean(const DeltaEHistogram& histogram);
// q clamped to 0..1: 0 gives the smallest key, 1 the largest; a position
// inside an entry that is not the first gives the midpoint to the key below.
double histogramQuantile(const DeltaEHistogram& histogram, double q);
double histogramMedian(const DeltaEHistogram& histogram);
