#pragma once
// The smallest shot a chart can be profiled from. The patch grid samples the
// middle 40 % of every patch: a patch of fewer than three pixels holds no
// whole pixel there, and no patch of the chart gets a sample. A shot that
// cannot give every patch three pixels across, even with the chart filling
// it edge to edge and turned either way, can never be placed and profiled;
// it is refused when it loads, not after the user has tried to place a grid
// on it. (The chart finder needs more, about six pixels a patch; below that
// the user places the grid by hand.)

#include <QSize>
#include <QString>

#include <cstdint>

constexpr int kLeastPixelsPerPatch = 3;

// The least width and height of a shot of a chart of `columns` x `rows`
// patches (at least one each), the chart lying with its rows across.
QSize leastShotSize(int columns, int rows);

// Empty when a shot of width x height pixels can hold the chart; otherwise
// why not, in words for the user (the shot's size and the least one).
QString shotTooSmallProblem(uint32_t width, uint32_t height, int columns, int rows);
