// Measurement files carry tens of thousands of numbers; formatting and parsing
// them must not dominate a write or a read.
#include "colour/CNumbers.h"

#include <benchmark/benchmark.h>

static void BM_FormatFixed(benchmark::State& state)
{
    double v = 0.123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatFixed(v, 4));
        v += 1.0;
    }
}
BENCHMARK(BM_FormatFixed);

static void BM_ParseDouble(benchmark::State& state)
{
    for (auto _ : state) {
        double v = 0;
        benchmark::DoNotOptimize(parseDouble("96.4220", v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ParseDouble);
