#include "engine/PolyFit.h"

#include <algorithm>
#include <memory>

#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "colour/SpectralWeighting.h"

namespace {

constexpr int kMaxPatches = 32767; // matrix sizes are 16-bit

struct MatrixFree {
    void operator()(MatrixBlock* b) const { FreeMatrixBlock(b); }
};
using Matrix = std::unique_ptr<MatrixBlock, MatrixFree>;

// The blocks of one fit, allocated per call (the model's own work blocks are
// reused across fits).
struct FitBlocks {
    Matrix targets;   // outputs x N
    Matrix device;    // T x N, channel rows filled
    Matrix terms;     // T x N
    Matrix termsT;    // N x T
    Matrix products;  // outputs x T
    Matrix normal;    // T x T
    Matrix fitted;    // outputs x N

    EngineCode allocate(int outputs, int T, int N)
    {
        EngineCode code = kEngineOk;
        const auto o = uint16_t(outputs), t = uint16_t(T), n = uint16_t(N);
        targets.reset(NewMatrixBlock(o, n, &code));
        device.reset(NewMatrixBlock(t, n, &code));
        terms.reset(NewMatrixBlock(t, n, &code));
        termsT.reset(NewMatrixBlock(n, t, &code));
        products.reset(NewMatrixBlock(o, t, &code));
        normal.reset(NewMatrixBlock(t, t, &code));
        fitted.reset(NewMatrixBlock(o, n, &code));
        return code;
    }
};

EngineCode checkSets(const PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet)
{
    if (deviceSet->sampleCount != measuredSet->sampleCount)
        return engineCodeFromColour(errCountMismatch);
    if (measuredSet->sampleCount <= 0 || !deviceSet->samples || !measuredSet->samples)
        return engineCodeFromColour(errEmptySet);
    if (measuredSet->sampleCount > kMaxPatches || !model->coefficients)
        return engineCodeFromColour(errUnsupported);
    return kEngineOk;
}

// Terms of the device values, normal equations, pseudo-inverse; leaves the
// coefficients in the model's first `outputs` rows and the fitted values in
// blocks.fitted. The targets must be in blocks.targets.
EngineCode solve(PolyModel* model, const MeasurementSet* deviceSet, FitBlocks& blocks, int outputs,
                 const float gammas[3], bool biasCurve)
{
    const int T = model->termCount;
    const int N = deviceSet->sampleCount;
    const int channels = std::min<int>(model->channels, kDeviceValueCount);
    for (int j = 0; j < N; ++j)
        for (int c = 0; c < channels; ++c)
            blocks.device->data[c][j] = deviceSet->samples[j].device[c] / 255.0;
    for (int c = 0; c < 3; ++c)
        model->gammas[c] = gammas[c];
    if (biasCurve)
        BuildBiasTerms(blocks.device.get(), blocks.terms.get(), gammas, model->channels, model->degree,
                       model->gammaMode);
    else
        BuildPowerTerms(blocks.device.get(), blocks.terms.get(), gammas, model->channels, model->degree);

    TransposeMatrix(blocks.termsT.get(), blocks.terms.get());
    MultiplyMatrices(blocks.targets.get(), N, blocks.termsT.get(), T, blocks.products.get(), outputs);
    MultiplyMatrices(blocks.terms.get(), N, blocks.termsT.get(), T, blocks.normal.get(), T);
    if (PseudoInverse(model, blocks.normal.get()) != kEngineOk)
        return kEngineNoConvergence;
    MultiplyMatrices(blocks.products.get(), T, blocks.normal.get(), T, model->coefficients, outputs);
    MultiplyMatrices(model->coefficients, T, blocks.terms.get(), N, blocks.fitted.get(), outputs);
    return kEngineOk;
}

// Mean and maximum colour difference of the fitted patches.
struct DeltaETally {
    float sum = 0.0f;
    float maximum = 0.0f;

    void add(const float fitted[3], const float measured[3], int formula)
    {
        const float dE = ColourDifferenceByFormula(fitted, measured, formula);
        sum += dE;
        maximum = std::max(maximum, dE);
    }

    void store(FitStatistics* statistics, int count) const
    {
        if (!statistics)
            return;
        statistics->meanDeltaE = sum / float(count);
        statistics->maxDeltaE = maximum;
    }
};

} // namespace

float ColourDifferenceByFormula(const float labA[3], const float labB[3], int formula)
{
    switch (formula) {
    case 0: return deltaE76(labA, labB);
    case 1: return deltaE94(labA, labB);
    case 3: return deltaE2000NoLightness(labA, labB);
    default: return deltaE2000(labA, labB);
    }
}

EngineCode FitPolyModel(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                        const float gammas[3], FitStatistics* statistics, int formula)
{
    EngineCode code = checkSets(model, deviceSet, measuredSet);
    if (code != kEngineOk)
        return code;
    const int N = measuredSet->sampleCount;
    FitBlocks blocks;
    if ((code = blocks.allocate(3, model->termCount, N)) != kEngineOk)
        return code;

    for (int j = 0; j < N; ++j) {
        float xyz[3];
        const ResultCode rc = getSampleXYZ(measuredSet, j, xyz);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
        for (int r = 0; r < 3; ++r)
            blocks.targets->data[r][j] = xyz[r] / 100.0;
    }
    if ((code = solve(model, deviceSet, blocks, 3, gammas, model->gammaMode != kPolyPowerGammas)) != kEngineOk)
        return code;

    DeltaETally tally;
    for (int j = 0; j < N; ++j) {
        float measured[3], fitted[3];
        const ResultCode rc = getSampleLab(measuredSet, j, measured);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
        const float xyz[3] = {float(100.0 * blocks.fitted->data[0][j]), float(100.0 * blocks.fitted->data[1][j]),
                              float(100.0 * blocks.fitted->data[2][j])};
        xyzToLab(xyz, fitted);
        tally.add(fitted, measured, formula);
    }
    tally.store(statistics, N);
    return kEngineOk;
}

EngineCode FitSpectralPolyModel(PolyModel* model, const MeasurementSet* deviceSet,
                                const MeasurementSet* measuredSet, const float gammas[3],
                                FitStatistics* statistics, int formula)
{
    if (!measuredSet->hasSpectra)
        return engineCodeFromColour(errUnsupported);
    EngineCode code = checkSets(model, deviceSet, measuredSet);
    if (code != kEngineOk)
        return code;
    const SpectralData& first = measuredSet->samples[0].spectrum;
    if (first.step <= 0 || first.end < first.start || (first.end - first.start) / first.step + 1 > kSpectralValueCount)
        return engineCodeFromColour(errUnsupported);
    const int B = (first.end - first.start) / first.step + 1;
    // A model has one coefficient row per term; bands beyond that stay unfitted.
    const int bands = std::min(B, model->termCount);
    const int N = measuredSet->sampleCount;
    FitBlocks blocks;
    if ((code = blocks.allocate(bands, model->termCount, N)) != kEngineOk)
        return code;

    for (int s = 0; s < N; ++s)
        for (int j = 0; j < bands; ++j)
            blocks.targets->data[j][s] = measuredSet->samples[s].spectrum.values[j] / 100.0;
    if ((code = solve(model, deviceSet, blocks, bands, gammas, false)) != kEngineOk)
        return code;

    DeltaETally tally;
    for (int s = 0; s < N; ++s) {
        float measured[3], fittedXyz[3], fitted[3];
        const ResultCode rc = getSampleLab(measuredSet, s, measured);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
        SpectralData spectrum = first;
        for (int j = 0; j < B; ++j)
            spectrum.values[j] = j < bands ? 100.0 * blocks.fitted->data[j][s] : 0.0;
        if (!spectrumToXYZLabDefault(spectrum, fittedXyz, fitted))
            return engineCodeFromColour(errWrongColorSpace);
        tally.add(fitted, measured, formula);
    }
    tally.store(statistics, N);
    return kEngineOk;
}
