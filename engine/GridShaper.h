#pragma once
// The input curves of a lookup-table profile and the grid positions they
// give. A grid spaced evenly in device values puts a whole cell between black
// and 1/32 of full scale, where a linear camera keeps a third of the lightness
// range; interpolating across it misses the dark colours by many dE. The input
// curve of each channel maps the device value d to the grid coordinate
// u(d) = L*(y(d)) / 100, y being the channel's own response normalised to
// 0..1, so that the grid nodes lie evenly in lightness along each channel.
// The grid is then sampled at the device values the curves give each node, so
// a reader that interpolates the curve table and the grid as usual (linear
// between table entries, tetrahedral or trilinear between nodes) meets the
// model exactly at every node.
//
// Tables hold 16-bit values (0..65535); entry k stands for the device value
// k / (entries - 1).

#include <cstdint>
#include <functional>

// The channel response y(d) of a model: any increasing function; its values
// at 0 and 1 become the ends of the curve.
using ChannelResponse = std::function<double(double)>;

// Fills `entries` (at least 2) 16-bit values. The curve rises strictly where
// the response rises and never falls; a response that does not rise over
// 0..1 gives the identity. With anchors (device values inside 0..1) and the
// grid's points, the curve is stretched slightly between them so that each
// anchor falls on its nearest inner node: the colours there (the chart's
// white and black) are then read from the grid without interpolation. An
// anchor whose node another already holds is left out.
//
// With the device value of the chart's white in the channel (0..1), the
// stretch from black to the white keeps at least kLeastShareToWhite of the
// grid: a channel whose response climbs far beyond the white (the blue of a
// warm shot, read through a steep encoding) would otherwise spend most of its
// nodes on values no patch holds and leave the chart's colours, the grays
// among them, a cell or two of its own.
void BuildGridShaper(uint16_t* table, int entries, const ChannelResponse& response, const double* anchors = nullptr,
                     int anchorCount = 0, int points = 0, double white = -1.0);

// The least share of the grid (0..1 along the curve) a channel keeps from
// black to the chart's white.
constexpr double kLeastShareToWhite = 0.7;

// Spaces the table's entries below device value `below` (0..1) evenly in
// lightness along `response` (increasing from 0 at device value 0), the
// entry at and every entry above `below` left as they are: the nodes there
// stay where the table put them, the nodes below spread over the whole
// stretch from black. A response that does not rise below `below` leaves the
// entries in proportion to the device value.
void RespaceGridShaperBelow(uint16_t* table, int entries, double below, const ChannelResponse& response);

// The table read at device value d (0..1), linearly between entries: u on 0..1.
double GridShaperValue(const uint16_t* table, int entries, double d);

// The device value (0..1) at which the table, read linearly between entries
// as readers do, reaches u (0..1).
double GridShaperInverse(const uint16_t* table, int entries, double u);

// The device values of the nodes of a grid of `points` per input behind the
// table: nodes[i] = GridShaperInverse(table, entries, i / (points - 1)).
void GridShaperNodes(const uint16_t* table, int entries, int points, double* nodes);
