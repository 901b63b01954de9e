#pragma once
// Carrying quality control's gray and primary corrections into an existing
// profile: the 16-bit colour lookup grid of an ICC A2B table, edited in place,
// or the hue/saturation/value map of a DNG camera profile.
//
// Both build the same two structures from the corrections:
// - three gray-axis tables (X, Y, Z before -> after the gray corrections),
//   from (0, 0) through the gray records to (100, 100), ordered by the value
//   before correction whatever order the records come in, each value after
//   raised to the one before it where a record would put it lower;
// - an LChCorrectionTable of the primaries. With exactly six primaries the
//   table also gets one anchor per hue sector: the chart patch between two
//   neighbouring primaries whose profile colour is furthest from its
//   reference, so that the hues between the primaries follow the chart too.
//
// Gray corrections fade out with chroma: a node takes them in full when
// neutral and not at all from a chroma of 128 x chromaRange (grid) or a
// saturation of chromaRange (map) on.
//
// Diagnostic lines go to the standard error stream. Both routines work on
// the caller's buffers only and may run beside a profile computation.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/CorrectionRecords.h"
#include "engine/EngineResultCodes.h"
#include "engine/LChCorrection.h"
#include "engine/PcsEncoding.h"

// The correction table of the primaries, one record each in the given order
// (at most 20). Exactly six primaries are rebuilt in hue order, each followed
// by its sector's anchor, taken from patchRecords (skipping those whose
// CONTROL begins with "I" when asked); pairs must then hold one pair per
// primary, in the primaries' order, and on return names each primary
// followed by its anchor (when one was found). With any other number of
// primaries pairs is left as it is. kEngineFailed, with pairs empty, when six
// primaries come without six pairs; kEngineOutOfMemory when memory runs out.
EngineCode BuildPrimaryCorrectionTable(const std::vector<CorrectionRecord>& primaryRecords,
                                       const std::vector<PatchRecord>& patchRecords, std::vector<PatchPair>& pairs,
                                       bool skipIgnoredPatches, LChCorrectionTable& table);

// The grid has gridPoints^3 nodes of three native 16-bit values, first input
// slowest: XYZ (1.0 = 0x8000) when xyzGrid is set, else L*a*b* in
// labEncoding (legacy for an 'mft2' table, version 4 for 'mAB ').
//
// pairs as for BuildPrimaryCorrectionTable; patches whose CONTROL begins with
// "I" are never anchors here.
//
// Returns kEngineOk, or kEngineFailed with the grid untouched when gridPoints
// is 0, the grid holds fewer values than the nodes need, or six primaries
// come without six pairs (pairs is then empty); kEngineOutOfMemory when
// memory runs out. Nodes no correction reaches keep their values exactly, and
// so do the first and the last node (the device's black and white). The
// corrections hold in full for nodes from the darkest to the lightest patch
// of patchRecords (their profile L*; patches whose CONTROL begins with "I"
// left out) and fade linearly to nothing at the lightness of the first node
// below and of the last node above.
EngineCode ApplyCorrectionsToClut(std::vector<uint16_t>& grid, uint8_t gridPoints, double chromaRange,
                                  const std::vector<CorrectionRecord>& grayRecords,
                                  const std::vector<CorrectionRecord>& primaryRecords,
                                  const std::vector<PatchRecord>& patchRecords, std::vector<PatchPair>& pairs,
                                  bool xyzGrid, LabEncoding labEncoding = LabEncoding::Legacy16);

// A ramp of device colours from device black, its steps in rising device
// order as grid coordinates, 0 .. gridPoints - 1 along each input (first
// input slowest), where the table's input curves take them.
using GridRamp = std::vector<std::array<double, 3>>;

// Keeps the lightness order of ramps of device colours (the device's neutral
// ramp, and the rays from device black to its primaries and secondaries)
// through a grid that corrections rewrote from `pristine`: wherever a step of
// a ramp would fall below a lighter step before it by more than the pristine
// grid lets it (and a twentieth of a unit of L*), the corrections of the
// nodes around the steps in between are halved, the worst fall of all the
// ramps first, until every ramp holds or the corrections are gone: their
// lightness in a Lab grid (a* and b* keep theirs), all of them in an XYZ
// grid. Grids as for ApplyCorrectionsToClut; kEngineFailed (grid untouched)
// when either grid is too short or gridPoints is below 2.
EngineCode KeepRampLightnessOrder(std::vector<uint16_t>& grid, const std::vector<uint16_t>& pristine,
                                  uint8_t gridPoints, const std::vector<GridRamp>& ramps, bool xyzGrid,
                                  LabEncoding labEncoding = LabEncoding::Legacy16);

// Fills map with hueDivisions x satDivisions x valDivisions entries of (hue
// shift in degrees, saturation scale, value scale), value index outermost,
// then hue, saturation innermost. A non-zero chromaReduction keeps the
// nodes' own chroma under the gray corrections and scales the saturation of
// colours within chromaRange by (1 - chromaReduction). With one value
// division every node sits at value 0.5 and keeps value scale 1.
//
// pairs as for BuildPrimaryCorrectionTable, every patch a possible anchor.
// Returns kEngineOk, or kEngineFailed with map untouched when hueDivisions or
// valDivisions is 0, satDivisions is below 2, or six primaries come without
// six pairs; kEngineOutOfMemory when memory runs out.
EngineCode BuildCorrectedHueSatMap(std::vector<float>& map, uint8_t hueDivisions, uint8_t satDivisions,
                                   uint8_t valDivisions, double chromaRange, double chromaReduction,
                                   const std::vector<CorrectionRecord>& grayRecords,
                                   const std::vector<CorrectionRecord>& primaryRecords,
                                   const std::vector<PatchRecord>& patchRecords, std::vector<PatchPair>& pairs);
