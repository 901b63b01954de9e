#include "engine/GridRead.h"

#include "colour/ColourConversions.h"
#include "engine/GridFit.h"
#include "engine/GridShaper.h"
#include "engine/PolyFit.h"
#include "engine/PolyModel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr float kMaxAB = 127.99609375f;

} // namespace

void RgbClutShaper(const float gammas[3], uint16_t* table, int entries)
{
    const double g0 = gammas[0], g1 = gammas[1], g2 = gammas[2];
    BuildGridShaper(table, entries,
                    [g0, g1, g2](double d) { return (std::pow(d, g0) + std::pow(d, g1) + std::pow(d, g2)) / 3; });
}

GridReading::GridReading(int degree, const float gammas[3], int gridPoints, const double* device,
                         const float* measuredLab, int count)
    : measuredLab_(measuredLab, measuredLab + 3 * std::max(count, 0))
{
    const int g = std::max(gridPoints, 2);
    std::vector<uint16_t> table(static_cast<size_t>(kRgbClutShaperEntries));
    RgbClutShaper(gammas, table.data(), kRgbClutShaperEntries);
    std::vector<double> nodes(static_cast<size_t>(g));
    GridShaperNodes(table.data(), kRgbClutShaperEntries, g, nodes.data());

    std::vector<double> terms(1024);
    std::unordered_map<int, int> known; // grid node -> its place among the read nodes
    auto nodeOf = [&](int index) {
        const auto found = known.find(index);
        if (found != known.end())
            return found->second;
        const float rgb[3] = {float(nodes[size_t(index / (g * g))]), float(nodes[size_t(index / g % g)]),
                              float(nodes[size_t(index % g)])};
        terms_ = PolyModelTerms(degree, rgb, gammas, terms.data(), int(terms.size()));
        nodeTerms_.insert(nodeTerms_.end(), terms.begin(), terms.begin() + terms_);
        const int place = int(known.size());
        known.emplace(index, place);
        return place;
    };
    for (int k = 0; k < count; ++k) {
        std::array<double, 3> t;
        for (int c = 0; c < 3; ++c)
            t[size_t(c)] = GridShaperValue(table.data(), kRgbClutShaperEntries, device[3 * k + c]) * (g - 1);
        const GridPointReading at = GridReadingAt(size_t(g), t);
        for (int m = 0; m < 4; ++m)
            corners_.push_back({nodeOf(int(at.node[m])), at.weight[m]});
    }
}

void GridReading::figures(const MatrixBlock* coefficients, int formula, double* mean, double* maximum) const
{
    // Each read node's Lab, as FillRgbClut stores it before any blend.
    const int nodeCount = terms_ > 0 ? int(nodeTerms_.size() / size_t(terms_)) : 0;
    std::vector<float> labs(static_cast<size_t>(3 * nodeCount));
    for (int n = 0; n < nodeCount; ++n) {
        float xyz[3];
        EvaluatePolyTerms(coefficients, &nodeTerms_[size_t(n) * size_t(terms_)], terms_, xyz);
        for (float& v : xyz)
            v = std::min(std::max(100.0f * v, 0.0f), 200.0f);
        float* lab = &labs[size_t(3 * n)];
        xyzToLab(xyz, lab);
        lab[1] = std::min(std::max(lab[1], -128.0f), kMaxAB);
        lab[2] = std::min(std::max(lab[2], -128.0f), kMaxAB);
    }
    const int count = int(corners_.size() / 4);
    double sum = 0.0, worst = 0.0;
    for (int k = 0; k < count; ++k) {
        double read[3] = {0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const Corner& corner = corners_[size_t(4 * k + i)];
            for (int c = 0; c < 3; ++c)
                read[c] += corner.weight * labs[size_t(3 * corner.node + c)];
        }
        const float lab[3] = {float(read[0]), float(read[1]), float(read[2])};
        const double dE = ColourDifferenceByFormula(lab, &measuredLab_[size_t(3 * k)], formula);
        sum += dE;
        worst = std::max(worst, dE);
    }
    *mean = count > 0 ? sum / count : 0.0;
    *maximum = worst;
}
