#pragma once
// A lookup grid fitted to the colours it stands for, rather than sampled at
// its nodes. A reader interpolates between the nodes around a colour
// (tetrahedrally, as colour management modules read three-input tables), so
// a grid that holds the colours exactly at its nodes misses them inside every
// cell by their curvature there. Lab curves most where a camera's channels
// nearly cancel in Y, in dark saturated colours: one cell of a 33-point grid
// spans 11 L* and 47 a* at a dark blue, and its reading misses that blue by
// a quarter of a unit of CIEDE2000. Node values chosen by least squares
// against the colours inside the cells read them nearer: around the colours
// of a chart, a camera profile's grid of encoded values then misses its
// model by two fifths as much on average and a quarter as much at the worst
// (one of linear values, whose cells curve less, gains less).
//
// The colours are taken inside each cell at two Gauss points along each axis
// (eight a cell, every cell weighing alike in grid coordinates). Colours the
// function clips (beyond its output range) are left out: a clipped region is
// flat where the function is not, and following it would bend the nodes it
// shares with colours that are not clipped. Only the cells asked for take
// part; nodes none of their kept colours reaches, and the pinned ones, keep
// their values.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

// A colour inside a grid cell as a reader finds it, tetrahedrally: from the
// cell's first corner along the axes in order of their fractions, largest
// first. Four of the cell's corners (offsets in nodes from its first corner)
// and their weights, the steps between the fractions.
struct GridCellReading {
    int offset[4];
    double weight[4];
};
// The reading at fractions (0..1) of a cell along the three inputs of a grid
// whose nodes lie `stride` apart along each input.
GridCellReading TetrahedralCellReading(const double fraction[3], const int stride[3]);

// The cell of a grid of `points` nodes per input that holds grid
// coordinates t (0 .. points - 1 each, first input slowest): its first node
// and the fractions along each input.
struct GridCell {
    size_t first = 0;
    double fraction[3] = {0.0, 0.0, 0.0};
};
GridCell GridCellAt(size_t points, const std::array<double, 3>& t);

// The four nodes (indices, first input slowest) and weights a reader takes
// a grid of `points` nodes per input at, at grid coordinates t.
struct GridPointReading {
    size_t node[4];
    double weight[4];
};
GridPointReading GridReadingAt(size_t points, const std::array<double, 3>& t);

// The colour (three values) of the function at device values (0..1 each);
// false where it is clipped there.
using GridFunction = std::function<bool(const double device[3], float colour[3])>;

// The device value (0..1) of channel c at grid coordinate u (0..1); node i
// of a grid of n points lies at u = i / (n - 1).
using GridAxis = std::function<double(int channel, double u)>;

// The cells of a grid of `points` per input ((points - 1)^3 flags, the first
// input slowest) that lie within `reach` cells, along every axis, of one of
// the colours at grid coordinates `at` (three values 0..1 per colour).
std::vector<char> GridCellsNear(int points, const std::vector<double>& at, double reach);

// values: points^3 nodes of three values, the first input slowest, holding
// the function at the nodes on entry; cells: the cells that take part (as
// GridCellsNear gives them); pinned: indices of nodes that keep their values
// (colours that must be read exactly, such as device white). Grids of fewer
// than two points, and an empty or mis-sized set of cells, are left alone.
void FitGridToFunction(int points, const GridAxis& axis, const GridFunction& function,
                       const std::vector<char>& cells, const std::vector<int>& pinned, float* values);
