#pragma once
// How the lookup grid of a scanner profile will read a polynomial model at
// the chart's own patches. The grid holds the model's Lab at its nodes, and a
// reader interpolates between the nodes around a patch. A polynomial of high
// degree, fitted to a chart of few patches for its terms, follows every patch
// and swings between them, in the directions of device space where the chart
// has no patch, within a single cell of the grid: the model is right at the
// patches, the grid far off. Judging a fit by the grid's reading finds that.
//
// The grid's input curve is the one FillRgbClut builds (RgbClutShaper);
// between the nodes the reading is tetrahedral, as colour management modules
// read three-input tables.

#include "engine/MatrixBlock.h"

#include <cstdint>
#include <vector>

// Entries of the input curves of the scanner's lookup grids.
constexpr int kRgbClutShaperEntries = 4096;

// The one input curve of the three channels (device grays stay on the grid's
// diagonal): evenly in lightness along the mean response of the model's power
// gammas. `entries` values of 0..65535.
void RgbClutShaper(const float gammas[3], uint16_t* table, int entries);

// The reading of one model's grid at a chart's patches, prepared for a degree,
// power gammas and grid size; figures() then judges any coefficients.
class GridReading {
public:
    // device: three values per patch (0..1); measuredLab: three per patch.
    GridReading(int degree, const float gammas[3], int gridPoints, const double* device, const float* measuredLab,
                int count);

    // Mean and maximum colour difference (PolyFit's ColourDifferenceByFormula)
    // between the measured colours and the grid's reading of the model with
    // these coefficients (rows X, Y, Z of the model's terms).
    void figures(const MatrixBlock* coefficients, int formula, double* mean, double* maximum) const;

private:
    struct Corner {
        int node;      // index into nodeTerms_ / nodes
        double weight; // of the tetrahedral reading
    };
    int terms_ = 0;
    std::vector<double> nodeTerms_; // terms_ per node the patches read
    std::vector<Corner> corners_;   // four per patch
    std::vector<float> measuredLab_;
};
