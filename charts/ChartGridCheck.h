#pragma once
// Whether a patch grid lies on its chart, judged from the picture alone and
// from what the chart's reference says of light and dark, never from how
// close the colours come to the reference: a shot under any light, white
// balance or colour conversion keeps its patches even inside, its neutral
// patches in the order of their lightness and alike in hue, and its light
// and dark patches where the chart has them. A grid shifted by a patch, laid
// on another chart or on a keyboard, or across the patches' edges fails.

#include <QImage>
#include <QPointF>

#include <functional>
#include <vector>

class TargetIF;

// What the program knows of a chart's cells before it sees a shot: the
// layout and, per cell in row-major order, the reference colour (L*,
// negative where the cell has no patch or no reference; a* and b*) and
// whether the patch is neutral.
struct ChartCellFacts {
    int rows = 0;
    int columns = 0;
    std::vector<float> lightness;
    std::vector<float> a;
    std::vector<float> b;
    std::vector<bool> neutral;

    // The target's layout, patch kinds and reference colours; lightness
    // stays unknown for a target without reference data.
    static ChartCellFacts fromTarget(const TargetIF& target);
    // Enough cells with a reference lightness to judge light and dark by.
    bool hasReference() const;
};

// One cell as sampled: the mean of each channel (0..255) and how much the
// pixels spread about it (the root of the channels' summed variances).
struct CellSample {
    bool inside = false;
    double mean[3] = {0, 0, 0};
    double spread = 0;
};

struct GridVerdict {
    bool found = false;
    // Cells sampled inside the picture, and the share of them even inside.
    int sampled = 0;
    double evenShare = 0;
    // Rank correlation of the cells' brightness with their reference
    // lightness (0 without a reference).
    double lightnessOrder = 0;
    // Rank correlation of the cells' red against green, and red and green
    // against blue, with their reference a* and b* (mean of the two; 1
    // where the picture shows no hues, as under light of one colour).
    double hueOrder = 1;
    // Pairs of neutral patches whose brightness runs against their lightness.
    int neutralInversions = 0;
    bool neutralsAlike = true;
    // Higher is better; compares verdicts of one picture.
    double score = 0;
};

// Samples every cell's inner part, the middle `fraction` of it each way:
// `cellPoint(u, v)` maps chart coordinates (u across the columns 0..columns,
// v down the rows 0..rows; cell (c, r) spans c..c+1, r..r+1) to pixels of
// `picture`. Cells whose inner part leaves the picture are not inside.
std::vector<CellSample> sampleCells(const QImage& picture, int rows, int columns,
                                    const std::function<QPointF(double u, double v)>& cellPoint,
                                    double fraction = 0.4);

// The typical spread of a picture's pixels about their neighbours (0..255),
// what an even patch shows as noise.
double pictureNoise(const QImage& picture);

GridVerdict judgeGrid(const std::vector<CellSample>& cells, const ChartCellFacts& facts, double noise);
