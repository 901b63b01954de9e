/*
 * Builds the term vectors of graded polynomials and weighs them with coefficient rows to turn
 * device values into XYZ or spectral bands. A model is first shaped and given its blocks, and
 * until a fit fills the coefficients there is nothing meaningful to evaluate. Fitting and
 * evaluation share one term walk, expandGraded, so column t of a coefficient row belongs to the
 * same product in both; changing that order would invalidate stored coefficients. The
 * pseudo-inverse runs in work blocks owned by the model, so one model cannot serve two such calls
 * at once.
 */
#include "engine/PolyModel.h"
#include "engine/SvdDecompose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colour/MeasurementSet.h"
#include "colour/ResultCodes.h"

namespace {

// Most terms a model may have: 16 channels of degree 1 up to three channels
// of degree 16; keeps every block far below the 16-bit sizes and lets one
// point be evaluated in a fixed buffer.
constexpr int kMaxPolyTerms = 1024;
// Sizes the group-start arrays in expandGraded, which writes nothing for more channels. Sixteen
// channels reach 16 + 136 + 816 = 968 terms at degree 3.
constexpr int kMaxPolyChannels = 16;

// Adds up the terms degree by degree; three channels at degree 5 give 3 + 6 + 10 + 15 + 21 = 55.
// The sum stops once it passes kMaxPolyTerms, so a larger result only means "too many" and is not
// the true count.
int64_t termCountFor(int degree, int channels)
{
    int64_t total = 0;
    for (int k = 1; k <= degree; ++k) {
        total += static_cast<int64_t>(MultisetCount(channels, k));
        if (total > kMaxPolyTerms)
            break;
    }
    return total;
}

// Walks the graded term order. term(i) reads term i, put(i, v) writes it;
// terms 0 .. n - 1 are given. Stops before the first index that reaches
// `limit` (every later term lies beyond it too, and so do all their sources).
template <typename Value, typename Term, typename Put>
void expandGraded(int n, int d, int limit, Term term, Put put)
{
    if (n < 1 || n > kMaxPolyChannels)
        return;
    // For three channels the starts are 0, 1, 2 at degree 1 and 3, 6, 8 at degree 2, where rr, gg
    // and bb lie.
    int groupStart[kMaxPolyChannels]; // first term of the previous degree whose lowest channel is c
    for (int c = 0; c < n; ++c)
        groupStart[c] = c;
    int previousEnd = n;
    int out = n;
    for (int k = 2; k <= d; ++k) {
        int nextStart[kMaxPolyChannels];
        for (int c = 0; c < n; ++c) {
            nextStart[c] = out;
            // Starting at channel c's own group skips terms with a lower channel, so each product
            // appears once: g times r is never made, because rg already exists. Sources lie before
            // `out`, which lets term and put work on the same storage.
            for (int t = groupStart[c]; t < previousEnd; ++t) {
                if (out >= limit)
                    return;
                put(out++, static_cast<Value>(term(c) * term(t)));
            }
        }
        // The loop above still needs the old starts, so the new ones are held apart until the
        // degree is complete.
        std::copy(nextStart, nextStart + n, groupStart);
        previousEnd = out;
    }
}

} // namespace

double MultisetCount(int n, int k)
{
    // (n + k - 1)! / ((n - 1)! k!) as the product of (n - 1 + i) / i.
    double count = 1.0;
    // After step i the product is itself a binomial coefficient, so the division leaves no
    // fraction: for n = 3, k = 2 it goes 1, 3, then 3 x 4 / 2 = 6.
    for (int i = 1; i <= k; ++i)
        count = count * (n - 1 + i) / i;
    return count;
}

int PolyTermCount(int degree, int channels)
{
    // Capped at 1025, one above the largest model, so the result fits an int and still shows that
    // the shape is too large.
    return int(std::min<int64_t>(termCountFor(degree, channels), kMaxPolyTerms + 1));
}

int SupportedPolyDegree(int degree, int channels, int patches)
{
    // With three channels and 100 patches, a request for 6 falls to 5 (55 terms need 137.5) and
    // then to 4 (34 terms need 85). Degree 2 is returned even when the patches do not suffice for
    // it.
    while (degree > 2 && patches < kPatchesPerPolyTerm * PolyTermCount(degree, channels))
        --degree;
    return degree;
}

PolyModel* NewPolyModel(PolyModel* model, int degree, int channels, EngineCode* code)
{
    // Clears the pointers before anything can fail, so DestroyPolyModel can follow a failed setup.
    // Blocks still held by the record would be leaked here. *code is written only on failure, so
    // the caller must set it beforehand.
    std::memset(model, 0, sizeof *model);
    const int64_t terms = termCountFor(degree, channels);
    if (degree < 1 || channels < 1 || channels > kMaxPolyChannels || terms > kMaxPolyTerms) {
        *code = engineCodeFromColour(errUnsupported);
        return model;
    }
    model->degree = static_cast<int16_t>(degree);
    model->channels = static_cast<int16_t>(channels);
    model->termCount = static_cast<int32_t>(terms);
    model->gammaMode = kPolyPowerGammas;
    model->neutralAxis = 0;
    const EngineCode rc = AllocPolyModelBlocks(model);
    if (rc != kEngineOk)
        *code = rc;
    return model;
}

PolyModel* NewRgbPolyModel(PolyModel* model, int degree, EngineCode* code)
{
    return NewPolyModel(model, degree, 3, code);
}

EngineCode AllocPolyModelBlocks(PolyModel* model)
{
    const auto T = static_cast<uint16_t>(model->termCount);
    // A spectral model may use up to T rows, one per band, while XYZ needs three even if T is
    // smaller.
    const auto outputs = static_cast<uint16_t>(std::max<int>(T, 3));
    EngineCode code = kEngineOk;
    // The chain stops at the first failed allocation; later pointers keep the null they had from
    // NewPolyModel.
    if (!(model->singularValues = NewVectorBlock(static_cast<int16_t>(T), &code))
        || !(model->rv1 = NewVectorBlock(static_cast<int16_t>(T), &code))
        || !(model->v = NewMatrixBlock(T, T, &code))
        || !(model->uTransposed = NewMatrixBlock(T, T, &code))
        || !(model->wInverse = NewMatrixBlock(T, T, &code))
        || !(model->vTimesWInverse = NewMatrixBlock(T, T, &code))
        || !(model->coefficients = NewMatrixBlock(outputs, T, &code))
        || !(model->blendCoefficients = NewMatrixBlock(outputs, outputs, &code)))
        return kEngineOutOfMemory;
    // Zero rows mark the blend model as not installed, although its storage is already there.
    model->blendCoefficients->rows = 0;
    std::fill(model->gammas, model->gammas + kPolyGammaSlots, 1.0f);
    std::fill(model->blendGammas, model->blendGammas + kPolyGammaSlots, 1.0f);
    model->corrections.primaryCount = 0;
    model->corrections.localCount = 0;
    return kEngineOk;
}

void DestroyPolyModel(PolyModel* model)
{
    if (!model)
        return;
    FreeVectorBlock(model->singularValues);
    FreeVectorBlock(model->rv1);
    FreeMatrixBlock(model->v);
    FreeMatrixBlock(model->uTransposed);
    FreeMatrixBlock(model->wInverse);
    FreeMatrixBlock(model->vTimesWInverse);
    FreeMatrixBlock(model->coefficients);
    FreeMatrixBlock(model->blendCoefficients);
    // Cleared pointers keep a second call from freeing the same blocks again.
    model->singularValues = model->rv1 = nullptr;
    model->v = model->uTransposed = model->wInverse = model->vTimesWInverse = nullptr;
    model->coefficients = model->blendCoefficients = nullptr;
}

void SetPolyGammaMode(PolyModel* model, int mode)
{
    model->gammaMode = mode;
}

void ExpandTerms(MatrixBlock* matrix, int n, int d)
{
    // Each column is one point and is expanded on its own, its higher rows computed from rows
    // already filled above them.
    for (int j = 0; j < matrix->cols; ++j) {
        double** m = matrix->data;
        expandGraded<double>(n, d, matrix->rows, [m, j](int i) { return m[i][j]; },
                             [m, j](int i, double value) { m[i][j] = value; });
    }
}

void BuildPowerTerms(const MatrixBlock* src, MatrixBlock* dst, const float* gammas, int n, int d)
{
    const int rows = std::min<int>(n, src->rows);
    // Gammas apply to the first three channels only. Inputs should not be negative, since a
    // fractional power of a negative value is NaN and would spread into the products.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < src->cols; ++j)
            dst->data[i][j] = i < 3 ? std::pow(src->data[i][j], double(gammas[i])) : src->data[i][j];
    ExpandTerms(dst, n, d);
}

void BuildBiasTerms(const MatrixBlock* src, MatrixBlock* dst, const float* gammas, int n, int d,
                    int mode)
{
    const int rows = std::min<int>(n, src->rows);
    for (int i = 0; i < rows; ++i) {
        const bool curved = mode == kPolyBiasCurve && i < 3;
        // 1/g - 2 is 0 at g = 0.5 (values unchanged); the denominator stays
        // positive for v in 0..1 because g is clamped.
        const double bias = curved ? 1.0 / std::min(std::max(double(gammas[i]), 0.1), 0.9) - 2.0 : 0.0;
        for (int j = 0; j < src->cols; ++j) {
            const double v = src->data[i][j];
            // The curve keeps 0 and 1 fixed and maps 0.5 to g: with g = 0.25 the bias is 2 and 0.5
            // / (2 x 0.5 + 1) = 0.25. So g is the mid-tone output here, not an exponent.
            dst->data[i][j] = curved ? v / (bias * (1.0 - v) + 1.0) : v;
        }
    }
    ExpandTerms(dst, n, d);
}

EngineCode PseudoInverse(PolyModel* model, MatrixBlock* A)
{
    const int T = model->termCount;
    // The decomposition leaves U in A, so the transpose must be taken before the last product
    // overwrites A with V x W^-1 x U^T.
    if (SvdDecompose(A, T, T, model->singularValues, model->v, model->rv1) != 0)
        return kEngineNoConvergence;
    TransposeMatrix(model->uTransposed, A);
    for (int i = 0; i < T; ++i) {
        const double w = model->singularValues->data[i];
        // The block still holds the previous call's values, so the whole row is cleared before its
        // diagonal entry is set.
        for (int j = 0; j < T; ++j)
            model->wInverse->data[i][j] = 0.0;
        // No relative threshold: only an exact zero is left out.
        model->wInverse->data[i][i] = w == 0.0 ? 0.0 : 1.0 / w;
    }
    MultiplyMatrices(model->v, T, model->wInverse, T, model->vTimesWInverse, T);
    MultiplyMatrices(model->vTimesWInverse, T, model->uTransposed, T, A, T);
    return kEngineOk;
}

int PolyModelTerms(int degree, const float rgb[3], const float gammas[3], double* terms, int count)
{
    // `count` is the room in `terms`; a smaller count cuts the expansion short, even below the
    // three channel values.
    const int T = std::min<int>(int(termCountFor(degree, 3)), count);
    for (int c = 0; c < 3 && c < T; ++c)
        terms[c] = std::pow(double(rgb[c]), double(gammas[c]));
    expandGraded<double>(3, degree, T, [terms](int i) { return terms[i]; },
                         [terms](int i, double value) { terms[i] = value; });
    return T;
}

void EvaluatePolyModel(int degree, const float rgb[3], float xyz[3], const MatrixBlock* coefficients,
                       const float gammas[3])
{
    // Double throughout: the coefficients of a high degree are large and
    // cancel, so single-precision terms and sums lose the colour.
    double terms[kMaxPolyTerms];
    // Bounding by the coefficient columns and the buffer size keeps both from being overrun
    // whatever the degree.
    const int T = PolyModelTerms(degree, rgb, gammas, terms, std::min<int>(coefficients->cols, kMaxPolyTerms));
    EvaluatePolyTerms(coefficients, terms, T, xyz);
}

void EvaluatePolyTerms(const MatrixBlock* coefficients, const double* terms, int count, float xyz[3])
{
    const int T = std::min<int>(count, coefficients->cols);
    for (int r = 0; r < 3; ++r) {
        double sum = 0.0;
        if (r < coefficients->rows)
            for (int t = 0; t < T; ++t)
                sum += coefficients->data[r][t] * terms[t];
        // A missing coefficient row gives 0, as a negative sum does; values above 1 pass
        // unchanged.
        xyz[r] = sum < 0.0 ? 0.0f : float(sum);
    }
}

void EvaluateLinearModel(const float rgb[3], float xyz[3], const MatrixBlock* coefficients,
                         const float gammas[3], int termCount, bool* outOfRange)
{
    const int T = std::min(std::min(termCount, 3), int(coefficients->cols));
    float terms[3];
    for (int c = 0; c < 3; ++c)
        terms[c] = std::pow(rgb[c], gammas[c]);
    bool outside = false;
    for (int r = 0; r < 3; ++r) {
        float sum = 0.0f;
        if (r < coefficients->rows)
            for (int t = 0; t < T; ++t)
                sum += coefficients->data[r][t] * terms[t];
        // Tested before clipping and gathered over all three outputs: -0.02 becomes 0 and 1.1
        // stays 1.1, yet both set the flag.
        outside = outside || sum < 0.0f || sum > 1.0f;
        xyz[r] = sum < 0.0f ? 0.0f : sum;
    }
    if (outOfRange)
        *outOfRange = outside;
}

EngineCode EvaluateSpectralModel(const PolyModel* model, const float* points, SpectralData* spectra,
                                 int count, const float gammas[3])
{
    if (count <= 0)
        return kEngineOk;
    // The caller must fill in the band range of spectra[0] beforehand; the other entries receive
    // it from here.
    const SpectralData bands = spectra[0];
    // The step is tested first because the later division relies on it being positive. Three
    // channels are required since each point is read as three floats.
    if (bands.step <= 0 || bands.end < bands.start || model->channels != 3
        || (bands.end - bands.start) / bands.step + 1 > kSpectralValueCount)
        return engineCodeFromColour(errUnsupported);
    const int B = (bands.end - bands.start) / bands.step + 1;
    const int T = model->termCount;
    // Bands beyond this have no fitted row: a degree 3 model has 19 terms, so of 36 bands (380 to
    // 730 in steps of 10) the last 17 come out as 0.
    const int written = std::min(std::min(B, T), int(model->coefficients->rows));

    EngineCode code = kEngineOk;
    MatrixBlock* device = NewMatrixBlock(static_cast<uint16_t>(T), 1, &code);
    MatrixBlock* terms = NewMatrixBlock(static_cast<uint16_t>(T), 1, &code);
    if (code != kEngineOk) {
        FreeMatrixBlock(device);
        FreeMatrixBlock(terms);
        return code;
    }
    for (int p = 0; p < count; ++p) {
        for (int c = 0; c < 3; ++c)
            device->data[c][0] = points[3 * p + c] / 255.0;
        // Refills the same two blocks for each point, so memory use does not grow with `count`.
        BuildPowerTerms(device, terms, gammas, 3, model->degree);
        SpectralData& out = spectra[p];
        out.start = bands.start;
        out.end = bands.end;
        out.step = bands.step;
        for (int j = 0; j < B; ++j) {
            double value = 0.0;
            if (j < written) {
                for (int t = 0; t < T; ++t)
                    value += model->coefficients->data[j][t] * terms->data[t][0];
                // Coefficients give fractions while the output is in percent, so 0.453 becomes
                // 45.3; the clip comes after the scaling.
                value = std::min(std::max(100.0 * value, 0.0), 200.0);
            }
            out.values[j] = value;
        }
    }
    FreeMatrixBlock(device);
    FreeMatrixBlock(terms);
    return kEngineOk;
}
