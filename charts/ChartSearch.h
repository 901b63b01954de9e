#pragma once
// Finding a chart in a shot by its structure: areas of even colour, all of
// about one size and shape, lying on a lattice of rows and columns (seen
// in perspective), whatever their colours and the light. Each stretch of
// lattice offers the placements of the chart's rows and columns over it,
// in each of the four ways a chart can be turned, and a placement counts
// only when the check of its cells passes (ChartGridCheck.h). A search
// that finds nothing at the first scale looks again at finer ones, for
// charts that fill only a small part of the shot.

#include "charts/ChartGridCheck.h"

#include <QImage>
#include <QPointF>
#include <QTransform>

#include <array>
#include <vector>

struct ChartFit {
    // The chart's outline in pixels of the searched shot: the corners of
    // its top-left, top-right, bottom-left and bottom-right cells as the
    // chart lies (cell (0, 0) at the top-left), whichever way it is turned.
    std::array<QPointF, 4> corners;
    // Chart coordinates (u across the columns 0..columns, v down the rows
    // 0..rows) to pixels of the searched shot.
    QTransform toShot;
    // Corners for a grid that runs straight between its corners (its cells
    // bilinear, not in perspective): those that bring its cells' centres
    // nearest the patches' centres. Under perspective they lie a little off
    // the outline so that no patch is sampled off centre.
    std::array<QPointF, 4> gridCorners;
    GridVerdict verdict;
    // Patches of the lattice the placement covers, and those it leaves out.
    int patchesSeen = 0;
    int patchesBeyond = 0;
    // The picture the chart was found in: the shot reduced by `reduction`.
    QImage picture;
    int reduction = 1;
};

struct ChartSearchStats {
    // Reductions searched, coarse to fine.
    std::vector<int> reductions;
};

// Searches `shot` (any size, any format Qt converts to RGB32) for the chart
// `facts` describes, first at a reduction that brings the longer side to
// about 500 pixels, then finer ones while nothing passes. Placements that
// pass, best first; empty when the chart is not found.
std::vector<ChartFit> searchChart(const QImage& shot, const ChartCellFacts& facts, ChartSearchStats* stats = nullptr);

// The same for several orders of one chart's reference (the live preview
// tries a reference read row by row and column by column): each order's
// placements as searchChart gives them, the shot reduced and its areas of
// even colour found once for all of them at each scale.
std::vector<std::vector<ChartFit>> searchChartOrders(const QImage& shot, const std::vector<ChartCellFacts>& orders,
                                                     ChartSearchStats* stats = nullptr);
