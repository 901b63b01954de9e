#include "engine/PolyFit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "colour/SpectralWeighting.h"
#include "engine/GridRead.h"
#include "engine/SvdDecompose.h"

namespace {

constexpr int kMaxPatches = 32767; // matrix sizes are 16-bit
// QR iterations a fit's decomposition may take per singular value: the terms
// of a high degree have many near-zero ones, which 30 can leave unsettled.
constexpr int kFitSvdIterations = 75;
// The refinement in Lab: reweighted Gauss-Newton steps; they settle within about ten.
constexpr int kLabIterations = 12;
constexpr double kLabSmallestDifference = 0.05;
// The gammas a linear model's refinement may reach: the bias curve's range,
// and the power gammas any data can need.
constexpr double kBiasGammaLow = 0.1, kBiasGammaHigh = 0.9;
constexpr double kPowerGammaLow = 0.2, kPowerGammaHigh = 4.0;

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
    Matrix design;    // max(N, T) x T: the terms of one patch per row, rows past N zero
    Matrix v;         // T x T
    Matrix fitted;    // outputs x N
    VectorBlock* w = nullptr;   // T singular values
    VectorBlock* rv1 = nullptr; // T, decomposition work

    ~FitBlocks()
    {
        FreeVectorBlock(w);
        FreeVectorBlock(rv1);
    }

    EngineCode allocate(int outputs, int T, int N)
    {
        EngineCode code = kEngineOk;
        const auto o = uint16_t(outputs), t = uint16_t(T), n = uint16_t(N);
        targets.reset(NewMatrixBlock(o, n, &code));
        device.reset(NewMatrixBlock(t, n, &code));
        terms.reset(NewMatrixBlock(t, n, &code));
        design.reset(NewMatrixBlock(std::max(n, t), t, &code));
        v.reset(NewMatrixBlock(t, t, &code));
        fitted.reset(NewMatrixBlock(o, n, &code));
        w = NewVectorBlock(int16_t(T), &code);
        rv1 = NewVectorBlock(int16_t(T), &code);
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

// The terms of every patch (blocks.terms, one column per patch) after the
// model's gamma step with `gammas`, which the model keeps.
void buildTerms(PolyModel* model, const MeasurementSet* deviceSet, FitBlocks& blocks, const float gammas[3],
                bool biasCurve)
{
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
}

// The singular value decomposition of the terms themselves (never of their
// normal equations, which square the condition of a high degree), in double,
// every term scaled to unit length first: the high powers of dark patches are
// tiny beside the low ones, and the decomposition (and its cut-off) see the
// terms alike. Keeps what the coefficients of any cut-off need: the scales,
// the largest singular value, the usual cut-off (largest x max(N, T) x
// machine epsilon) and each output's projections on the singular directions.
struct Decomposition {
    std::vector<double> scale;       // T
    std::vector<double> projections; // outputs x T: U^T x targets
    double largest = 0.0;
    double floorCutoff = 0.0;
};

EngineCode decompose(PolyModel* model, int N, FitBlocks& blocks, int outputs, Decomposition& d)
{
    const int T = model->termCount;
    const int rows = std::max(N, T);
    MatrixBlock* a = blocks.design.get();
    d.scale.assign(static_cast<size_t>(T), 0.0);
    for (int t = 0; t < T; ++t) {
        double norm = 0.0;
        for (int j = 0; j < N; ++j)
            norm += blocks.terms->data[t][j] * blocks.terms->data[t][j];
        d.scale[size_t(t)] = norm > 0.0 ? 1.0 / std::sqrt(norm) : 0.0;
        for (int j = 0; j < rows; ++j)
            a->data[j][t] = j < N ? blocks.terms->data[t][j] * d.scale[size_t(t)] : 0.0;
    }
    if (SvdDecompose(a, rows, T, blocks.w, blocks.v.get(), blocks.rv1, kFitSvdIterations) != 0)
        return kEngineNoConvergence;
    d.largest = 0.0;
    for (int k = 0; k < T; ++k)
        d.largest = std::max(d.largest, blocks.w->data[k]);
    d.floorCutoff = d.largest * rows * std::numeric_limits<double>::epsilon();
    d.projections.assign(static_cast<size_t>(outputs) * size_t(T), 0.0);
    for (int r = 0; r < outputs; ++r) {
        const double* y = blocks.targets->data[r];
        for (int k = 0; k < T; ++k) {
            if (!(blocks.w->data[k] > d.floorCutoff))
                continue;
            double sum = 0.0;
            for (int j = 0; j < N; ++j)
                sum += a->data[j][k] * y[j];
            d.projections[size_t(r) * size_t(T) + size_t(k)] = sum;
        }
    }
    return kEngineOk;
}

// coefficients = V x W+ x U^T x targets, row by row of the outputs, with the
// singular values at or below `cutoff` left out.
void setCoefficients(PolyModel* model, const FitBlocks& blocks, const Decomposition& d, int outputs, double cutoff)
{
    const int T = model->termCount;
    std::vector<double> projected(static_cast<size_t>(T));
    for (int r = 0; r < outputs; ++r) {
        for (int k = 0; k < T; ++k) {
            const double wk = blocks.w->data[k];
            projected[size_t(k)] = wk > cutoff ? d.projections[size_t(r) * size_t(T) + size_t(k)] / wk : 0.0;
        }
        double* m = model->coefficients->data[r];
        for (int t = 0; t < T; ++t) {
            double sum = 0.0;
            for (int k = 0; k < T; ++k)
                sum += blocks.v->data[t][k] * projected[size_t(k)];
            m[t] = sum * d.scale[size_t(t)];
        }
    }
}

// The least-squares coefficients with the usual cut-off, in the model's first
// `outputs` rows, and the fitted values in blocks.fitted. The terms must be
// in blocks.terms and the targets in blocks.targets; solve builds the terms
// first.
EngineCode solveFromTerms(PolyModel* model, int N, FitBlocks& blocks, int outputs)
{
    Decomposition d;
    const EngineCode code = decompose(model, N, blocks, outputs, d);
    if (code != kEngineOk)
        return code;
    setCoefficients(model, blocks, d, outputs, d.floorCutoff);
    MultiplyMatrices(model->coefficients, model->termCount, blocks.terms.get(), N, blocks.fitted.get(), outputs);
    return kEngineOk;
}

// Cut-offs a fit judged by its grid's reading tries, as shares of the largest
// singular value (besides the usual one): each leaves out the directions of
// the terms that the chart determines less.
constexpr double kGridReadCutoffs[] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3};
// The grid's figures are weighed as the polynomial gamma search weighs a fit's.
constexpr double kGridReadMeanWeight = 5.0, kGridReadMaxWeight = 2.0;

EngineCode solve(PolyModel* model, const MeasurementSet* deviceSet, FitBlocks& blocks, int outputs,
                 const float gammas[3], bool biasCurve)
{
    buildTerms(model, deviceSet, blocks, gammas, biasCurve);
    return solveFromTerms(model, deviceSet->sampleCount, blocks, outputs);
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

    // weights.meanWeight x mean + weights.maxWeight x maximum of the
    // differences tallied so far, the mean taken over all `count` patches:
    // more differences can only raise it (every step rounds monotonically).
    double costSoFar(const FitCostLimit& weights, int count) const
    {
        return weights.meanWeight * double(sum / float(count)) + weights.maxWeight * double(maximum);
    }

    void store(FitStatistics* statistics, int count) const
    {
        if (!statistics)
            return;
        statistics->meanDeltaE = sum / float(count);
        statistics->maxDeltaE = maximum;
    }
};

// Lab of XYZ (0..100) against the D50 white of the colour library, without
// clamping, and the derivatives of L*, a*, b* by X, Y, Z.
void labWithJacobian(const double xyz[3], double lab[3], double jacobian[3][3])
{
    const double white[3] = {kD50WhiteX, kD50WhiteY, kD50WhiteZ};
    constexpr double kEpsilon = 216.0 / 24389.0;
    constexpr double kKappa = 24389.0 / 27.0;
    double f[3], df[3];
    for (int c = 0; c < 3; ++c) {
        const double t = xyz[c] / white[c];
        if (t > kEpsilon) {
            f[c] = std::cbrt(t);
            df[c] = 1.0 / (3.0 * f[c] * f[c] * white[c]);
        } else {
            f[c] = (kKappa * t + 16.0) / 116.0;
            df[c] = kKappa / 116.0 / white[c];
        }
    }
    lab[0] = 116.0 * f[1] - 16.0;
    lab[1] = 500.0 * (f[0] - f[1]);
    lab[2] = 200.0 * (f[1] - f[2]);
    const double j[3][3] = {{0.0, 116.0 * df[1], 0.0}, {500.0 * df[0], -500.0 * df[1], 0.0},
                            {0.0, 200.0 * df[1], -200.0 * df[2]}};
    std::copy(&j[0][0], &j[0][0] + 9, &jacobian[0][0]);
}

// Rows that turn a Lab difference near `reference` into the three terms that
// CIEDE2000 weighs: lightness / SL, chroma / SC and hue / SH.
void perceptualRows(const float reference[3], double rows[9])
{
    const double L = reference[0] - 50.0;
    const double chroma = std::hypot(double(reference[1]), double(reference[2]));
    const double sl = 1.0 + 0.015 * L * L / std::sqrt(20.0 + L * L);
    const double sc = 1.0 + 0.045 * chroma;
    const double sh = 1.0 + 0.015 * chroma;
    const double hue = std::atan2(double(reference[2]), double(reference[1]));
    const double c = std::cos(hue), s = std::sin(hue);
    const double r[9] = {1.0 / sl, 0.0, 0.0, 0.0, c / sc, s / sc, 0.0, -s / sh, c / sh};
    std::copy(r, r + 9, rows);
}

// Mean and maximum colour difference of the model's current coefficients on
// the patches (terms in blocks.terms), by the formula; as FitPolyModel counts them.
EngineCode tallyModel(const PolyModel* model, const MeasurementSet* measuredSet, const FitBlocks& blocks, int formula,
                      DeltaETally& tally)
{
    const int N = measuredSet->sampleCount;
    const int T = model->termCount;
    for (int j = 0; j < N; ++j) {
        float measured[3], fitted[3], xyz[3];
        const ResultCode rc = getSampleLab(measuredSet, j, measured);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
        for (int r = 0; r < 3; ++r) {
            double sum = 0.0;
            for (int t = 0; t < T; ++t)
                sum += model->coefficients->data[r][t] * blocks.terms->data[t][j];
            xyz[r] = float(100.0 * sum);
        }
        xyzToLab(xyz, fitted);
        tally.add(fitted, measured, formula);
    }
    return kEngineOk;
}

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

// What a run of fits keeps between them. Every value is computed as a
// single fit computes it, so the results agree to the bit.
struct PolyFitTrials::State {
    State(PolyModel* m, const MeasurementSet* device, const MeasurementSet* measured)
        : model(m), deviceSet(device), measuredSet(measured)
    {
    }

    PolyModel* model;
    const MeasurementSet* deviceSet;
    const MeasurementSet* measuredSet;
    bool prepared = false;
    // The code every fit answers before solving (sets, memory, measured XYZ),
    // and the one it answers after solving when a measured Lab is missing.
    EngineCode setCode = kEngineOk;
    EngineCode labCode = kEngineOk;
    FitBlocks blocks; // device values and targets filled once
    std::vector<float> measuredLab; // three per patch

    // Powered channel rows (device value ^ gamma of every patch) for the
    // gammas used lately, per channel: a search moves one or two channels
    // at a time over a few values each.
    struct PoweredRow {
        float gamma = 0.0f;
        bool filled = false;
        std::vector<double> values;
    };
    static constexpr int kKeptRows = 8;
    PoweredRow powered[3][kKeptRows];
    int nextRow[3] = {0, 0, 0};

    void prepare()
    {
        prepared = true;
        if ((setCode = checkSets(model, deviceSet, measuredSet)) != kEngineOk)
            return;
        const int N = measuredSet->sampleCount;
        if ((setCode = blocks.allocate(3, model->termCount, N)) != kEngineOk)
            return;
        for (int j = 0; j < N; ++j) {
            float xyz[3];
            const ResultCode rc = getSampleXYZ(measuredSet, j, xyz);
            if (rc != resultSuccess) {
                setCode = engineCodeFromColour(rc);
                return;
            }
            for (int r = 0; r < 3; ++r)
                blocks.targets->data[r][j] = xyz[r] / 100.0;
        }
        measuredLab.resize(static_cast<size_t>(3 * N));
        for (int j = 0; j < N && labCode == kEngineOk; ++j) {
            const ResultCode rc = getSampleLab(measuredSet, j, &measuredLab[size_t(3 * j)]);
            if (rc != resultSuccess)
                labCode = engineCodeFromColour(rc);
        }
        const int channels = std::min<int>(model->channels, kDeviceValueCount);
        for (int j = 0; j < N; ++j)
            for (int c = 0; c < channels; ++c)
                blocks.device->data[c][j] = deviceSet->samples[j].device[c] / 255.0;
    }

    // The fit of a model judged by its grid's reading (PolyModel's
    // gridReadPoints): of the cut-offs, the one whose grid reads the patches
    // best; the statistics are that reading.
    EngineCode fitForGrid(FitStatistics* statistics, int formula, const FitCostLimit* limit, bool* limitReached)
    {
        const int N = measuredSet->sampleCount;
        Decomposition d;
        EngineCode code = decompose(model, N, blocks, 3, d);
        if (code != kEngineOk)
            return code;
        if (labCode != kEngineOk)
            return labCode;
        if (patchDevice.empty()) {
            patchDevice.resize(static_cast<size_t>(3 * N));
            for (int j = 0; j < N; ++j)
                for (int c = 0; c < 3; ++c)
                    patchDevice[size_t(3 * j + c)] = std::min(std::max(blocks.device->data[c][j], 0.0), 1.0);
        }
        const GridReading reading(model->degree, model->gammas, model->gridReadPoints, patchDevice.data(),
                                  measuredLab.data(), N);
        double bestCutoff = d.floorCutoff, bestCost = HUGE_VAL;
        FitStatistics best{};
        for (int candidate = -1; candidate < int(std::size(kGridReadCutoffs)); ++candidate) {
            const double cutoff =
                candidate < 0 ? d.floorCutoff : std::max(d.floorCutoff, d.largest * kGridReadCutoffs[candidate]);
            setCoefficients(model, blocks, d, 3, cutoff);
            double mean = 0.0, maximum = 0.0;
            reading.figures(model->coefficients, formula, &mean, &maximum);
            const double cost = kGridReadMeanWeight * mean + kGridReadMaxWeight * maximum;
            // The usual cut-off stands unless another reads better (figures
            // that are no numbers stay what they are).
            if (candidate < 0 || cost < bestCost) {
                bestCost = cost;
                bestCutoff = cutoff;
                best.meanDeltaE = float(mean);
                best.maxDeltaE = float(maximum);
            }
        }
        setCoefficients(model, blocks, d, 3, bestCutoff);
        MultiplyMatrices(model->coefficients, model->termCount, blocks.terms.get(), N, blocks.fitted.get(), 3);
        if (limit && limitReached && std::isfinite(limit->limit)
            && limit->meanWeight * best.meanDeltaE + limit->maxWeight * best.maxDeltaE >= limit->limit) {
            *limitReached = true;
            return kEngineOk;
        }
        if (statistics) {
            statistics->meanDeltaE = best.meanDeltaE;
            statistics->maxDeltaE = best.maxDeltaE;
        }
        return kEngineOk;
    }

    std::vector<double> patchDevice; // three per patch, 0..1, for the grid's reading

    const std::vector<double>& poweredRow(int c, float gamma)
    {
        for (const PoweredRow& row : powered[c])
            if (row.filled && row.gamma == gamma)
                return row.values;
        PoweredRow& row = powered[c][nextRow[c]];
        nextRow[c] = (nextRow[c] + 1) % kKeptRows;
        const MatrixBlock* device = blocks.device.get();
        row.values.resize(static_cast<size_t>(device->cols));
        for (int j = 0; j < device->cols; ++j)
            row.values[size_t(j)] = std::pow(device->data[c][j], double(gamma));
        row.gamma = gamma;
        row.filled = true;
        return row.values;
    }

    // The terms as BuildPowerTerms or BuildBiasTerms make them; the model
    // keeps the gammas.
    void buildTerms(const float gammas[3])
    {
        for (int c = 0; c < 3; ++c)
            model->gammas[c] = gammas[c];
        const MatrixBlock* device = blocks.device.get();
        MatrixBlock* terms = blocks.terms.get();
        if (model->gammaMode != kPolyPowerGammas) {
            BuildBiasTerms(device, terms, gammas, model->channels, model->degree, model->gammaMode);
            return;
        }
        const int rows = std::min<int>(model->channels, device->rows);
        for (int i = 0; i < rows; ++i) {
            if (i < 3) {
                const std::vector<double>& row = poweredRow(i, gammas[i]);
                std::copy(row.begin(), row.end(), terms->data[i]);
            } else {
                std::copy(device->data[i], device->data[i] + device->cols, terms->data[i]);
            }
        }
        ExpandTerms(terms, model->channels, model->degree);
    }
};

PolyFitTrials::PolyFitTrials(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet)
    : state_(std::make_unique<State>(model, deviceSet, measuredSet))
{
}

PolyFitTrials::~PolyFitTrials() = default;

EngineCode PolyFitTrials::fit(const float gammas[3], FitStatistics* statistics, int formula,
                              const FitCostLimit* limit, bool* limitReached)
{
    State& st = *state_;
    if (limitReached)
        *limitReached = false;
    if (!st.prepared)
        st.prepare();
    if (st.setCode != kEngineOk)
        return st.setCode;
    const int N = st.measuredSet->sampleCount;
    st.buildTerms(gammas);
    if (st.model->gridReadPoints > 0 && st.model->degree > 1 && st.model->channels == 3)
        return st.fitForGrid(statistics, formula, limit, limitReached);
    EngineCode code = solveFromTerms(st.model, N, st.blocks, 3);
    if (code != kEngineOk)
        return code;
    if (st.labCode != kEngineOk)
        return st.labCode;

    // A limit that cannot be reached (none yet, or not a number) never stops the tally.
    const bool stopAtLimit = limit && limitReached && std::isfinite(limit->limit);
    const MatrixBlock* fittedXyz = st.blocks.fitted.get();
    DeltaETally tally;
    for (int j = 0; j < N; ++j) {
        float fitted[3];
        const float xyz[3] = {float(100.0 * fittedXyz->data[0][j]), float(100.0 * fittedXyz->data[1][j]),
                              float(100.0 * fittedXyz->data[2][j])};
        xyzToLab(xyz, fitted);
        tally.add(fitted, &st.measuredLab[size_t(3 * j)], formula);
        if (stopAtLimit && tally.costSoFar(*limit, N) >= limit->limit) {
            *limitReached = true;
            return kEngineOk;
        }
    }
    tally.store(statistics, N);
    return kEngineOk;
}

EngineCode FitPolyModel(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                        const float gammas[3], FitStatistics* statistics, int formula)
{
    return PolyFitTrials(model, deviceSet, measuredSet).fit(gammas, statistics, formula);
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

EngineCode RefinePolyModelInLab(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                FitStatistics* statistics, int formula, double normPower)
{
    EngineCode code = checkSets(model, deviceSet, measuredSet);
    if (code != kEngineOk)
        return code;
    const int N = measuredSet->sampleCount;
    const int T = model->termCount;
    const bool biasCurve = model->gammaMode != kPolyPowerGammas;
    // A linear model's terms are its gammas' curves alone: they move too.
    const int gammaUnknowns = model->degree == 1 && model->channels == 3 && T == 3 ? 3 : 0;
    const int unknowns = 3 * T + gammaUnknowns;
    const int equations = std::max(3 * N, unknowns);
    if (equations > kMaxPatches)
        return engineCodeFromColour(errUnsupported);
    FitBlocks blocks;
    if ((code = blocks.allocate(3, T, N)) != kEngineOk)
        return code;
    float gammas[3] = {model->gammas[0], model->gammas[1], model->gammas[2]};
    const float savedGammas[3] = {gammas[0], gammas[1], gammas[2]};
    buildTerms(model, deviceSet, blocks, gammas, biasCurve);

    std::vector<float> references(static_cast<size_t>(3 * N));
    std::vector<double> weights(static_cast<size_t>(9 * N));
    for (int j = 0; j < N; ++j) {
        const ResultCode rc = getSampleLab(measuredSet, j, &references[size_t(3 * j)]);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
        perceptualRows(&references[size_t(3 * j)], &weights[size_t(9 * j)]);
    }

    DeltaETally start;
    if ((code = tallyModel(model, measuredSet, blocks, formula, start)) != kEngineOk)
        return code;
    std::vector<double> saved(static_cast<size_t>(3 * T));
    for (int r = 0; r < 3; ++r)
        std::copy(model->coefficients->data[r], model->coefficients->data[r] + T, saved.begin() + r * T);

    EngineCode alloc = kEngineOk;
    Matrix a(NewMatrixBlock(uint16_t(equations), uint16_t(unknowns), &alloc));
    Matrix v(NewMatrixBlock(uint16_t(unknowns), uint16_t(unknowns), &alloc));
    VectorBlock* w = NewVectorBlock(int16_t(unknowns), &alloc);
    VectorBlock* rv1 = NewVectorBlock(int16_t(unknowns), &alloc);
    std::unique_ptr<VectorBlock, void (*)(VectorBlock*)> wOwner(w, FreeVectorBlock), rv1Owner(rv1, FreeVectorBlock);
    if (alloc != kEngineOk)
        return alloc;
    std::vector<double> residual(static_cast<size_t>(equations)), projected(static_cast<size_t>(unknowns));

    for (int iteration = 0; iteration < kLabIterations; ++iteration) {
        for (int row = 0; row < equations; ++row) {
            std::fill(a->data[row], a->data[row] + unknowns, 0.0);
            residual[size_t(row)] = 0.0;
        }
        for (int j = 0; j < N; ++j) {
            double xyz[3], lab[3], jacobian[3][3];
            for (int r = 0; r < 3; ++r) {
                double sum = 0.0;
                for (int t = 0; t < T; ++t)
                    sum += model->coefficients->data[r][t] * blocks.terms->data[t][j];
                xyz[r] = 100.0 * sum;
            }
            labWithJacobian(xyz, lab, jacobian);
            // How each gamma moves this patch's term of its channel.
            double termByGamma[3] = {0, 0, 0};
            for (int c = 0; c < gammaUnknowns; ++c) {
                const double d = blocks.device->data[c][j];
                if (biasCurve) {
                    const double g = std::min(std::max(double(gammas[c]), 0.1), 0.9);
                    const double denominator = (1.0 / g - 2.0) * (1.0 - d) + 1.0;
                    termByGamma[c] = d * (1.0 - d) / (g * g * denominator * denominator);
                } else if (d > 0.0) {
                    termByGamma[c] = blocks.terms->data[c][j] * std::log(d);
                }
            }
            const double* rows = &weights[size_t(9 * j)];
            const float* reference = &references[size_t(3 * j)];
            // This patch's share: its colour difference to the power (p - 2) / 2,
            // so that the steps settle where the sum of differences^p is least.
            double difference = 0.0;
            for (int p = 0; p < 3; ++p) {
                double term = 0.0;
                for (int q = 0; q < 3; ++q)
                    term += rows[3 * p + q] * (lab[q] - reference[q]);
                difference += term * term;
            }
            const double share = std::pow(std::max(std::sqrt(difference), kLabSmallestDifference),
                                          (normPower - 2.0) / 2.0);
            for (int p = 0; p < 3; ++p) {
                double wj[3] = {0, 0, 0}, wr = 0.0;
                for (int q = 0; q < 3; ++q) {
                    wr += share * rows[3 * p + q] * (lab[q] - reference[q]);
                    for (int r = 0; r < 3; ++r)
                        wj[r] += share * rows[3 * p + q] * jacobian[q][r];
                }
                double* out = a->data[3 * j + p];
                for (int r = 0; r < 3; ++r)
                    for (int t = 0; t < T; ++t)
                        out[r * T + t] = wj[r] * 100.0 * blocks.terms->data[t][j];
                for (int c = 0; c < gammaUnknowns; ++c) {
                    double sum = 0.0;
                    for (int r = 0; r < 3; ++r)
                        sum += wj[r] * 100.0 * model->coefficients->data[r][c];
                    out[3 * T + c] = sum * termByGamma[c];
                }
                residual[size_t(3 * j + p)] = -wr;
            }
        }
        if (SvdDecompose(a.get(), equations, unknowns, w, v.get(), rv1, kFitSvdIterations) != 0)
            break;
        double largest = 0.0;
        for (int k = 0; k < unknowns; ++k)
            largest = std::max(largest, w->data[k]);
        const double cutoff = largest * equations * std::numeric_limits<double>::epsilon();
        for (int k = 0; k < unknowns; ++k) {
            double sum = 0.0;
            if (w->data[k] > cutoff) {
                for (int row = 0; row < equations; ++row)
                    sum += a->data[row][k] * residual[size_t(row)];
                sum /= w->data[k];
            }
            projected[size_t(k)] = sum;
        }
        for (int u = 0; u < unknowns; ++u) {
            double step = 0.0;
            for (int k = 0; k < unknowns; ++k)
                step += v->data[u][k] * projected[size_t(k)];
            if (u < 3 * T) {
                model->coefficients->data[u / T][u % T] += step;
            } else {
                const int c = u - 3 * T;
                const double low = biasCurve ? kBiasGammaLow : kPowerGammaLow;
                const double high = biasCurve ? kBiasGammaHigh : kPowerGammaHigh;
                gammas[c] = float(std::min(std::max(double(gammas[c]) + step, low), high));
            }
        }
        if (gammaUnknowns)
            buildTerms(model, deviceSet, blocks, gammas, biasCurve);
    }

    // The refinement stands only where it judges better (mean and maximum together).
    DeltaETally refined;
    if ((code = tallyModel(model, measuredSet, blocks, formula, refined)) != kEngineOk)
        return code;
    const bool finite = std::isfinite(refined.sum) && std::isfinite(refined.maximum);
    if (!finite || refined.sum / N + refined.maximum >= start.sum / N + start.maximum) {
        for (int r = 0; r < 3; ++r)
            std::copy(saved.begin() + r * T, saved.begin() + (r + 1) * T, model->coefficients->data[r]);
        std::copy(savedGammas, savedGammas + 3, model->gammas);
        start.store(statistics, N);
        return kEngineOk;
    }
    refined.store(statistics, N);
    return kEngineOk;
}
