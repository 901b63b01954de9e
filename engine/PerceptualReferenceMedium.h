#pragma once
// The perceptual table of a version-4 profile. Version 4 refers the colours
// of the perceptual intent to the perceptual reference medium, whose black is
// not the colorimetric black 0 but XYZ 0.00336, 0.0034731, 0.00287 (L* 3.14
// against D50); colour engines that follow version 4 scale that black to the
// black of the profile they convert to. A table that carries the colorimetric
// colours unchanged therefore reads 3.15 L* below zero at device black under
// the perceptual intent, and its shadows clip. Re-referring the colorimetric
// table to the medium makes the perceptual intent read what the colorimetric
// one reads: each colour's XYZ moves along the line from the medium's black
// to the D50 white, as far as a colour engine moves it back.
//
// Version 2 has no such medium; its profiles keep one table for both intents.

#include <cstddef>
#include <cstdint>

// The perceptual reference medium's black, on the scale of the D50 white (Y 1).
constexpr double kPerceptualBlackXyz[3] = {0.00336, 0.0034731, 0.00287};

// XYZ (0..1 of D50) of a colorimetric colour as the perceptual table holds it.
void perceptualMediumXyz(const double colorimetric[3], double perceptual[3]);

// Rewrites the data of a colorimetric A2B tag (big-endian, as it stands in
// the file) into the perceptual table of a version-4 profile whose connection
// space is `connectionSpace` ('Lab ' or 'XYZ '), in place and in the same
// size:
//   'mft2'  every grid node is taken through the output tables to the
//           connection space, re-referred and written back; the output
//           tables become the identity;
//   'mAB '  with identity B curves: an XYZ table with a matrix takes the
//           re-referral into the matrix and its offsets (exact, the move is
//           linear in XYZ); a table whose grid gives the connection space
//           directly (no matrix, or an identity matrix between identity M
//           curves) has its 16-bit grid nodes re-referred.
// False, with the table untouched, for any other kind, layout or space, or
// a table whose parts do not lie within `size`.
bool referTableToPerceptualMedium(uint8_t* table, size_t size, uint32_t connectionSpace);
