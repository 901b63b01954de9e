// The scanner run fills one 33-point Lab grid per profile and solves one
// 55-term system per fit (41 fits in a gamma search).
#include <benchmark/benchmark.h>

#include <vector>

#include "colour/IccSignature.h"
#include "engine/ClutFill.h"
#include "engine/PolyModel.h"

namespace {

void fillModel(PolyModel& model, int degree)
{
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&model, degree, &code);
    for (int r = 0; r < 3; ++r)
        for (int t = 0; t < model.termCount; ++t)
            model.coefficients->data[r][t] = (r == t % 3 ? 0.6 : 0.05) / (1 + t / 3);
}

void FillRgbClut33Blended(benchmark::State& state)
{
    PolyModel model{};
    fillModel(model, 5);
    PolyModel linear{};
    fillModel(linear, 1);
    const float gammas8[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    SetBlendModel(&model, linear.coefficients, gammas8, nullptr);
    model.neutralAxis = 1;
    std::vector<uint16_t> grid(33 * 33 * 33 * 3);
    LutRecord lut{};
    lut.gridPoints = 33;
    lut.grid = grid.data();
    lut.gridBytes = uint32_t(grid.size() * 2);
    const float gammas[3] = {1, 1, 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(FillRgbClut(&model, &lut, gammas, sigRGB));
    DestroyPolyModel(&linear);
    DestroyPolyModel(&model);
}
BENCHMARK(FillRgbClut33Blended)->Unit(benchmark::kMillisecond);

void PseudoInverse55(benchmark::State& state)
{
    PolyModel model{};
    fillModel(model, 5);
    EngineCode code = kEngineOk;
    MatrixBlock* a = NewMatrixBlock(55, 55, &code);
    for (auto _ : state) {
        for (int i = 0; i < 55; ++i)
            for (int j = 0; j < 55; ++j)
                a->data[i][j] = 1.0 / (1 + i + j) + (i == j ? 1.0 : 0.0);
        benchmark::DoNotOptimize(PseudoInverse(&model, a));
    }
    FreeMatrixBlock(a);
    DestroyPolyModel(&model);
}
BENCHMARK(PseudoInverse55)->Unit(benchmark::kMicrosecond);

} // namespace
