#pragma once
// Least-squares fits of polynomial models from two aligned measurement sets
// (device values and measured colours of the same patches in the same order),
// solved in double through the singular value decomposition of the terms
// (singular values below largest x max(patches, terms) x machine epsilon are
// left out), so that a higher degree never fits its own patches worse. A
// model that becomes a lookup grid (PolyModel's gridReadPoints) is fitted for
// the grid instead: of the cut-offs 10^-10 to 10^-3 of the largest singular
// value and the usual one, the fit keeps the one whose grid reads the patches
// best (5 x mean + 2 x maximum colour difference), and its statistics are that
// reading (GridRead.h).

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/PolyModel.h"
#include "engine/ProfileRequest.h"

#include <memory>

// Colour-difference formulas of the fits: 0 dE76, 1 dE94, 2 dE2000,
// 3 dE2000 without lightness weighting; any other value counts as 2.
float ColourDifferenceByFormula(const float labA[3], const float labB[3], int formula);

// Fits X, Y, Z (measured XYZ / 100) from the device values (0..255, / 255)
// after the model's gamma step with `gammas`, which the model keeps. Fills
// the first two fields of `statistics` (mean and maximum colour difference of
// the fitted against the measured Lab). Codes: kEngineNoConvergence,
// kEngineOutOfMemory, errCountMismatch for sets of different sizes,
// errEmptySet for empty ones, errUnsupported for 32768 patches or more, and
// the codes of the set's colour accessors unchanged.
EngineCode FitPolyModel(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                        const float gammas[3], FitStatistics* statistics, int formula);

// A cost of a fit's colour differences, meanWeight x mean + maxWeight x
// maximum, and the cost at which a fit is of no more interest (a search's
// best so far).
struct FitCostLimit {
    double meanWeight;
    double maxWeight;
    double limit;
};

// Many fits of one model to the same two sets with other gammas, as a gamma
// search makes them. What does not change between them (the sets' checks,
// the measured XYZ and Lab, the device values, the work blocks) is prepared
// at the first fit, and each channel's powered values are kept for the few
// gammas used last. Each fit leaves the model and the figures FitPolyModel
// leaves, to the bit. The sets must not change while the object lives.
class PolyFitTrials {
public:
    PolyFitTrials(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet);
    ~PolyFitTrials();
    PolyFitTrials(const PolyFitTrials&) = delete;
    PolyFitTrials& operator=(const PolyFitTrials&) = delete;

    // FitPolyModel with these sets. With a limit (and limitReached), the
    // differences stop being tallied once their cost so far reaches
    // limit->limit, which the finished tally could only exceed: then
    // *limitReached is true and `statistics` is left alone. A limit that is
    // not finite never stops the tally.
    EngineCode fit(const float gammas[3], FitStatistics* statistics, int formula,
                   const FitCostLimit* limit = nullptr, bool* limitReached = nullptr);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Fits the measured spectra band by band (power gammas always). A model of T
// terms fits the first min(bands, T) bands; the statistics integrate the
// fitted spectra (further bands 0) under D50. errUnsupported when the
// measured set has no spectra or no usable band range, errWrongColorSpace
// when its bands cannot be integrated.
EngineCode FitSpectralPolyModel(PolyModel* model, const MeasurementSet* deviceSet,
                                const MeasurementSet* measuredSet, const float gammas[3],
                                FitStatistics* statistics, int formula);

// Moves the coefficients of a fitted colorimetric model (and the gammas of a
// linear one, which model->gammas then holds) from the least squares in XYZ
// towards the least colour differences the eye sees: reweighted Gauss-Newton
// steps on the Lab differences, each weighted as CIEDE2000 weighs lightness,
// chroma and hue at the reference, towards the least sum of differences to
// the power `normPower`. A fit in XYZ lets the bright patches decide and
// leaves the dark and the saturated ones far off; this one treats them alike.
// normPower 2 is the least squares of the differences (the largest rule), 1
// their least mean (the largest grow); kBalancedLabNorm keeps both low. The
// new coefficients are kept only when mean + maximum colour difference by the
// formula fall; `statistics` receives the figures of the coefficients kept.
// Codes as FitPolyModel.
constexpr double kBalancedLabNorm = 1.75;
EngineCode RefinePolyModelInLab(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                FitStatistics* statistics, int formula, double normPower = kBalancedLabNorm);
