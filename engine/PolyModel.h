#pragma once
// Polynomial regression models that map device values to measured colours,
// their term expansion and their evaluation.
//
// Term order (graded): the first n terms are the channel values after the
// gamma step; the terms of degree k follow those of degree k - 1, and for each
// channel c from 0 to n - 1 they are x(c) times each term of degree k - 1
// whose lowest channel index is c or higher, in their own order. Three
// channels, degree 3: r, g, b, rr, rg, rb, gg, gb, bb, rrr, rrg, rrb, rgg,
// rgb, rbb, ggg, ggb, gbb, bbb.

#include <cstdint>

#include "engine/EngineResultCodes.h"
#include "engine/LChCorrection.h"
#include "engine/MatrixBlock.h"

struct SpectralData;

constexpr int kPolyGammaSlots = 8;

enum PolyGammaMode : int32_t {
    kPolyPowerGammas = 0, // x^g per channel
    kPolyBiasCurve = 1,   // v / ((1/g - 2)(1 - v) + 1), g clamped to 0.1..0.9
};

// One regression model. The caller owns the record, the model its blocks
// (release them with DestroyPolyModel).
struct PolyModel {
    int16_t degree;    // polynomial degree d; 1 is the linear model
    int16_t channels;  // device channels n
    int32_t termCount; // T = sum over k = 1..d of C(n + k - 1, k)
    int32_t gammaMode; // PolyGammaMode
    // Work blocks of the pseudo-inverse, reused by every fit.
    VectorBlock* singularValues; // T
    MatrixBlock* v;              // T x T
    MatrixBlock* uTransposed;    // T x T
    MatrixBlock* wInverse;       // T x T
    MatrixBlock* vTimesWInverse; // T x T
    VectorBlock* rv1;            // T
    // One row per output: row r gives output r as the sum over t of
    // M[r][t] x term t. Rows 0..2 are X, Y, Z on 0..1 for a colorimetric
    // model; for a spectral model row j is band j as a fraction.
    // Allocated with at least three rows, so a model of fewer terms still
    // holds X, Y and Z.
    MatrixBlock* coefficients;
    float gammas[kPolyGammaSlots]; // per-channel gammas of the last fit
    // The blend model of lookup-grid filling: X, Y, Z from r, g, b in the
    // first three rows and columns (no rows until one is installed), its
    // gammas, the corrections that steer the blend weight, and whether grid
    // nodes on the neutral axis are forced neutral.
    MatrixBlock* blendCoefficients;
    float blendGammas[kPolyGammaSlots];
    LChCorrectionTable corrections;
    uint8_t neutralAxis;
    // 0: a fit keeps every direction of its terms that the arithmetic can
    // tell from zero, and its figures are those of its own patches. Else the
    // points per input of the lookup grid the model becomes: a fit of more
    // than one degree keeps the directions that let such a grid read the
    // patches best (GridRead.h), and its figures are the grid's reading.
    int16_t gridReadPoints;
};

// C(n + k - 1, k) in double precision: the number of terms of degree k in n channels.
double MultisetCount(int n, int k);
// T of a model of this degree and channel count (beyond the largest model,
// a count above it).
int PolyTermCount(int degree, int channels);

// The patches a chart needs for every term of the polynomial it is fitted
// by. With fewer, the fit follows each patch and its lookup table reads the
// chart worse than a lower degree's: charts of 166 to 240 patches read
// degree 6 or 7 a sixth worse than degree 5, where from 2.5 patches per term
// on no higher degree read worse than degree 5 by a tenth. The default degree
// (5, 55 terms) takes the 140 patches of a ColorChecker SG.
constexpr double kPatchesPerPolyTerm = 2.5;
// The highest degree up to `degree` that `patches` support (at least 2 for a
// requested degree of 2 or more, the requested one when it is below 2).
int SupportedPolyDegree(int degree, int channels, int patches);

// Sets up a zeroed or destroyed record for `degree` and `channels` and
// allocates its blocks. On failure *code is kEngineOutOfMemory (the blocks
// made so far stay for DestroyPolyModel) or errUnsupported when the shape is
// out of range (degree or channels below 1, or 32768 terms or more).
PolyModel* NewPolyModel(PolyModel* model, int degree, int channels, EngineCode* code);
PolyModel* NewRgbPolyModel(PolyModel* model, int degree, EngineCode* code);
EngineCode AllocPolyModelBlocks(PolyModel* model);
// Frees every block that is present and clears the pointers.
void DestroyPolyModel(PolyModel* model);
void SetPolyGammaMode(PolyModel* model, int mode);

// The first n rows of `matrix` hold one point per column; rows n .. T - 1
// receive the terms of degrees 2 to d in term order (a term whose row would
// reach the matrix's row count is not written).
void ExpandTerms(MatrixBlock* matrix, int n, int d);
// dst[i][j] = src[i][j] ^ gammas[i] for the rows i < 3, the other channel
// rows copied, then ExpandTerms on dst.
void BuildPowerTerms(const MatrixBlock* src, MatrixBlock* dst, const float* gammas, int n, int d);
// Mode 1: the bias curve on the rows i < 3; the other channel rows copied;
// then ExpandTerms on dst.
void BuildBiasTerms(const MatrixBlock* src, MatrixBlock* dst, const float* gammas, int n, int d,
                    int mode);

// Replaces the T x T matrix A by its pseudo-inverse through the model's work
// blocks. A singular value of exactly 0 contributes nothing; every other one
// is inverted. kEngineNoConvergence when the decomposition fails.
EngineCode PseudoInverse(PolyModel* model, MatrixBlock* A);

// One point (r, g, b on 0..1) through a three-channel model of `degree`:
// XYZ on 0..1, negative results set to 0 (no upper clip; callers scale by 100
// and clip to 0..200). Terms and sums are double precision.
void EvaluatePolyModel(int degree, const float rgb[3], float xyz[3], const MatrixBlock* coefficients,
                       const float gammas[3]);
// The terms EvaluatePolyModel weighs at one point (three channels): at most
// `count` of them, in term order; the number written.
int PolyModelTerms(int degree, const float rgb[3], const float gammas[3], double* terms, int count);
// XYZ of the first `count` terms (as PolyModelTerms gives them) weighed by the
// coefficients, as EvaluatePolyModel gives it: for points whose terms are
// kept while the coefficients change.
void EvaluatePolyTerms(const MatrixBlock* coefficients, const double* terms, int count, float xyz[3]);
// One point through a model of three terms (r^g0, g^g1, b^g2), each result
// clipped at 0. With outOfRange, also reports whether any of X, Y, Z lay
// outside 0..1 before the clipping.
void EvaluateLinearModel(const float rgb[3], float xyz[3], const MatrixBlock* coefficients,
                         const float gammas[3], int termCount, bool* outOfRange = nullptr);
// `count` points (three floats each, on 0..255) through a spectral model. The
// bands come from spectra[0]'s start, end and step; each output block gets
// those and min(bands, T) values, percent clipped to 0..200 (further bands 0).
EngineCode EvaluateSpectralModel(const PolyModel* model, const float* points, SpectralData* spectra,
                                 int count, const float gammas[3]);
