#include "engine/GammaRefinement.h"

#include <algorithm>
#include <array>
#include <vector>

bool RefineGammas(float gammas[3], double bestScore, const GammaRefinement& r, const GammaScore& score,
                  const GammaAbort& aborted)
{
    // The moves: every channel alone, then all three together (channels that
    // share a curve seldom gain alone).
    const int moves = r.common ? 1 : 4;
    // Points already scored, the start among them: none can beat the best
    // again (the best only rises), so none is scored twice. The search comes
    // back to them often: after a step, the step back is one of the next moves.
    std::vector<std::array<float, 3>> tried = {{gammas[0], gammas[1], gammas[2]}};
    for (double step = r.step; step >= r.minStep; step /= 2) {
        bool improved = true;
        while (improved) {
            improved = false;
            for (int move = 0; move < moves; ++move)
                for (const double direction : {-1.0, 1.0}) {
                    float trial[3] = {gammas[0], gammas[1], gammas[2]};
                    bool moved = false;
                    for (int c = 0; c < 3; ++c) {
                        if (!r.common && move < 3 && move != c)
                            continue;
                        trial[c] = float(std::min(std::max(double(gammas[c]) + direction * step, r.low), r.high));
                        moved = moved || trial[c] != gammas[c];
                    }
                    const std::array<float, 3> point = {trial[0], trial[1], trial[2]};
                    if (!moved || std::find(tried.begin(), tried.end(), point) != tried.end())
                        continue;
                    tried.push_back(point);
                    if (aborted && aborted())
                        return false;
                    const double s = score(trial);
                    if (s > bestScore) {
                        bestScore = s;
                        std::copy(trial, trial + 3, gammas);
                        improved = true;
                    }
                }
        }
    }
    return true;
}
