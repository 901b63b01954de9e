#pragma once
// The measurement library's built-in weighting tables: twelve illuminants and
// the two standard observers, all at 5 nm. Constant data, shared by all threads
// and usable before main.

#include <cstdint>

struct MeasurementIlluminant {
    const char* name;
    int32_t start; // nm
    int32_t end;   // nm
    int32_t step;  // nm
    const float* values; // relative spectral power, (end - start) / step + 1 values
};

struct MeasurementObserver {
    const char* name;
    int32_t start;
    int32_t end;
    int32_t step;
    const float (*values)[3]; // x-bar, y-bar, z-bar per step
};

// A list of entries that the weighting functions select from by index.
struct MeasurementIlluminants {
    const MeasurementIlluminant* entries;
    int32_t count;
};

struct MeasurementObservers {
    const MeasurementObserver* entries;
    int32_t count;
};

// Indices into the built-in lists.
enum MeasurementIlluminantIndex : int32_t {
    illumSE = 0,  // equal energy, every value 1.0
    illumA = 1,
    illumB = 2,
    illumC = 3,
    illumD50 = 4,
    illumD55 = 5,
    illumD65 = 6,
    illumD75 = 7,
    illumUV = 8,  // an ultraviolet-rich source
    illumF2 = 9,
    illumF11 = 10,
    illumLedB3 = 11, // a phosphor white LED
};

enum MeasurementObserverIndex : int32_t {
    observer2Degree = 0,
    observer10Degree = 1,
};

constexpr int32_t kMeasurementIlluminantCount = 12;
constexpr int32_t kMeasurementObserverCount = 2;

extern const MeasurementIlluminant kMeasurementIlluminants[kMeasurementIlluminantCount];
extern const MeasurementObserver kMeasurementObservers[kMeasurementObserverCount];

constexpr MeasurementIlluminants builtInIlluminants()
{
    return {kMeasurementIlluminants, kMeasurementIlluminantCount};
}

constexpr MeasurementObservers builtInObservers()
{
    return {kMeasurementObservers, kMeasurementObserverCount};
}

// Number of values of a table entry.
constexpr int32_t tableValueCount(int32_t start, int32_t end, int32_t step)
{
    return step > 0 && end >= start ? (end - start) / step + 1 : 0;
}
