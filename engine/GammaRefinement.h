#pragma once
// Refinement of a gamma search around its coarse best. The coarse searches
// try a fixed ladder of values (power gammas 0.7, 1.1, ..., 2.7; bias-curve
// gammas 0.10, 0.12, ..., 0.90), which can miss what the data need: linear
// data need exactly 1.0 (power) or 0.5 (bias). From the coarse best, each
// gamma alone and then all three together (or the common one) try one step
// down and one up and keep a strictly better score; when no step helps, the step halves, until it falls
// below the smallest step. The gammas stay inside [low, high]. A point
// already scored (the start included) is not scored again: the score must
// depend on the point alone.

#include <functional>

struct GammaRefinement {
    double step;    // first step
    double minStep; // the refinement ends once the step falls below it
    double low, high;
    bool common;    // one gamma for all three channels
};

// The score of a trial (higher is better; a failed trial scores below any
// success) and whether the run is to stop.
using GammaScore = std::function<double(const float trial[3])>;
using GammaAbort = std::function<bool()>;

// Moves gammas[0..2] from the coarse best (whose score is bestScore) to the
// best trial found. Returns false when `aborted` answered true (gammas then
// hold the best found so far).
bool RefineGammas(float gammas[3], double bestScore, const GammaRefinement& refinement, const GammaScore& score,
                  const GammaAbort& aborted = nullptr);
