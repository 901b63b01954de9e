#pragma once
// The bytes of an ICC profile that a correction rebuild touches, and nothing
// else: the places of the A2B0 and A2B1 tag data, the colour lookup grid of
// an 'mft2' or 'mAB ' table inside such data, the first output table of an
// 'mft2' table, and the profile ID. Every other byte of the profile stays as
// it was; the profile is never parsed and written again by an ICC library,
// which would lose the private tags.
//
// Layouts read here (big-endian in the file):
//   'mft2'  8 inputs, 9 outputs, 10 grid points (1 byte each), 12..47 matrix,
//           48 input entries n, 50 output entries m (16 bits each), from 52
//           the input tables (inputs x n), the grid (points^inputs x outputs)
//           and the output tables (outputs x m), 16-bit values
//   'mAB '  8 inputs, 9 outputs; 32-bit offsets of the B curves (12), matrix
//           (16), M curves (20), grid (24) and A curves (28); at the grid: 16
//           bytes of grid points per input, the precision byte (2 = 16-bit),
//           3 reserved bytes, then the grid values; the A curves are one
//           'curv' or 'para' element per input, each padded to 4 bytes

#include "engine/RisingRays.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct IccA2BPlaces {
    uint32_t a2b0Offset = 0;
    uint32_t a2b0Size = 0;
    uint32_t a2b1Offset = 0;
    uint32_t a2b1Size = 0;
};

// Finds A2B0 and A2B1 in the tag table (count at 128, 12-byte entries from
// 132). False when either is missing or the A2B1 data does not lie inside
// the profile; `places` is then untouched.
bool locateA2BTags(const QByteArray& profile, IccA2BPlaces& places);

// Where the grid of a lookup table lies. Only tables the corrections can
// edit are accepted: three inputs, three outputs, the same number of grid
// points (2 or more) along every input, 16-bit 'mAB ' grid values, and every
// region of the layout inside the table.
struct IccClutLayout {
    bool mab = false;
    int inputs = 0;
    int outputs = 0;
    int gridPoints = 0;
    size_t gridStart = 0;       // byte offset of the first grid value
    size_t gridValueCount = 0;  // 16-bit values of the grid
    size_t outputTableStart = 0; // 'mft2': the first output table
    int outputEntries = 0;       // 'mft2': entries m of each output table
};
bool readClutLayout(const QByteArray& table, IccClutLayout& layout);

// The grid values in host order, and back into the table big-endian.
std::vector<uint16_t> readClutGrid(const QByteArray& table, const IccClutLayout& layout);
void writeClutGrid(QByteArray& table, const IccClutLayout& layout, const std::vector<uint16_t>& grid);

// The ramp from device black to the device colour `toward` (three values
// 0..1; 1, 1, 1 is the device's neutral ramp to white), `steps` values
// evenly, as grid coordinates (0 .. gridPoints - 1 along each input): where
// the table's input curves ('mft2' input tables, 'mAB ' A curves) take it.
// False when a curve is not one of the kinds read here ('para').
bool deviceRampInGrid(const QByteArray& table, const IccClutLayout& layout, int steps, const double toward[3],
                      std::vector<std::array<double, 3>>& ramp);

// The 16-bit grid inputs a reader takes at each 8-bit device level of each
// input of an 'mft2' table (engine/RisingRays.h); false for an 'mAB '
// table or input tables too short to read.
bool mft2GridInputs(const QByteArray& table, const IccClutLayout& layout, GridInputLevels& inputs);

// Replaces the first output table of an 'mft2' table; false (nothing
// written) for an 'mAB ' table or when the count differs from its entries.
bool writeFirstOutputTable(QByteArray& table, const IccClutLayout& layout, const std::vector<uint16_t>& values);

// Copies `table` into the A2B1 place (which must hold exactly its size) and
// into the A2B0 place when that is large enough (the rest of a larger place
// is zeroed); an A2B0 place too small for the table is left alone. A profile
// of version 4 whose A2B0 has a place of its own gets the table there
// referred to the perceptual reference medium (when its kind allows;
// engine/PerceptualReferenceMedium.h). False, with the profile untouched,
// when the A2B1 place does not fit.
bool placeA2BTable(QByteArray& profile, const IccA2BPlaces& places, const QByteArray& table);

// Stamps the MD5 profile ID after an edit when the profile is of version 4
// or later, or already carried an ID; an older profile without one keeps the
// zero bytes its version reserves there.
void renewProfileId(QByteArray& profile);
