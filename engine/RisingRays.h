#pragma once
// The rays from device black of a camera profile's lookup grid, read as a
// colour management module reads the written file, and the guard that keeps
// their lightness rising.
//
// A photograph's shadows and strong colours lie along the device's neutral
// ramp and the rays from device black to its primaries and secondaries
// (device values v x (r, g, b), each of r, g, b 0 or 1). Along each, a
// brighter device colour must never read darker than a dimmer one: a fall
// turns a smooth gradient of the picture into a band. Whatever builds the
// grid (the camera model, the fit of the nodes to it, the corrections) can
// make one, within a cell or across cells the ray crosses off the grid's
// diagonal (the input curves of the channels differ), so the guard works on
// what is written and read, not on what went into it.
//
// The reading is that of 16-bit lookup tables ('mft2', and 'mAB ' with
// 16-bit grids) in Little CMS, to the bit: at a device value of 8 bits, v x
// 257 at 16 bits, each input curve interpolated linearly between its entries
// in 16.16 fixed point, the grid tetrahedrally in fixed point from the
// curves' 16-bit outputs. The output curves and encodings that follow map
// the grid's lightness channel to L* without ever turning it down, so a ray
// whose 16-bit lightness channel never falls never falls in L* either.

#include "engine/EngineResultCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The grid input a reader takes at each 8-bit device level (0..255) of each
// of the three inputs: the input curve's 16-bit output there.
struct GridInputLevels {
    std::array<std::array<uint16_t, 256>, 3> level;
};

// Through input tables of `entries` 16-bit values each, read as a reader
// reads them (entry k standing for the device value k / (entries - 1)); a
// null table is no curve (the device value itself, v x 257).
GridInputLevels GridInputsThroughTables(const uint16_t* const tables[3], int entries);

// What a grid's nodes hold, and so which of a node's three values carries
// its lightness: L* (Lab, legacy or version-4 encoding: the first value),
// or Y (XYZ, 1.0 = 0x8000: the second).
enum class GridColours { LabLegacy, LabVersion4, Xyz };

// The seven rays: device white (the neutral ramp), red, green, blue, cyan,
// magenta, yellow, each as 0 or 1 per channel.
constexpr int kGridRays = 7;
extern const std::array<std::array<int, 3>, kGridRays> kGridRayDirections;

// Output channel `channel` of a grid of `points` nodes per input (three
// 16-bit values per node, first input slowest) read at the 16-bit inputs, as
// the reader computes it.
uint16_t ReadGrid16(const uint16_t* grid, int points, int channel, const uint16_t input[3]);

// L* along ray `ray` (an index into kGridRayDirections) at every device
// level 0..255, as a reader reads the grid.
std::array<double, 256> GridRayLightness(const uint16_t* grid, int points, const GridInputLevels& inputs,
                                         GridColours colours, int ray);

// The largest fall of L* along the seven rays: how much darker than the
// lightest level below it any level reads (0 when every ray rises).
double LargestGridRayFall(const uint16_t* grid, int points, const GridInputLevels& inputs, GridColours colours);

// Keeps every ray rising. The nodes the rays are read from take the least
// change of lightness, each weighed by `weights` (one per node, 1 when
// empty; a heavier node moves less), that makes the lightness along each
// ray rise or stay from one device level to the next; the nodes in `pinned`
// (device black and white) keep their values. A node whose lightness
// changes becomes a lighter or darker light of its own colour: Lab keeps
// its hue and its chromaticity (a* and b* grow with L* + 16, as they do for
// a light that is brighter), XYZ its chromaticity. Then, at 16 bits, any
// level that still reads below a lower one (the rounding of the nodes)
// lifts the nodes it is read from until none does.
//
// grid: points^3 nodes of three 16-bit values, changed in place.
// Returns kEngineOk, or kEngineFailed (the grid untouched) for fewer than
// two points or a weight vector of the wrong size.
EngineCode KeepGridRaysRising(uint16_t* grid, int points, const GridInputLevels& inputs, GridColours colours,
                              const std::vector<float>& weights, const std::vector<size_t>& pinned);
