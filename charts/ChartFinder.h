#pragma once
// Automatic placement of a chart in a shot: proposes the four corners of the
// chart from the areas of even colour its patches form. The caller passes a
// reduced copy of the shot (every pixel is converted to Lab) and checks the
// proposed quadrilateral for plausibility itself.

#include <cstdint>

// Code of a search that found fewer than two patch candidates.
constexpr uint16_t kChartNotFound = 0xFFFF;

// `pixels` holds width x height 32-bit pixels row by row (red in bits 16..23,
// green 8..15, blue 0..7); it is white-balanced in place (alpha becomes 0).
// On success xs and ys receive the corners as fractions of width and height
// in the order top-left, top-right, bottom-left, bottom-right and the code is
// 0; otherwise they are left as they were. `cornerCount` is always 4 and not
// read. Each call keeps all its working state to itself, so calls from
// different threads may overlap.
uint16_t findChartCorners(uint32_t* pixels, int width, int height, double xs[4], double ys[4],
                          int cornerCount, int rows, int columns);
