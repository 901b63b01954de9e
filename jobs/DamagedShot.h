#pragma once
// Telling a damaged shot file from a whole one. A decoder that meets data it
// cannot decode, or a file that ends before its picture does, often still
// hands out a picture (libjpeg fills the rest with gray and only warns); such
// a picture would be taken for the chart and profiled. The loaders ask here
// and refuse the file with the same words for every format.

#include <QString>

// What the user is told about a shot whose file is damaged or cut short.
QString damagedShotProblem();

// How the data of a JPEG file decodes.
enum class JpegData {
    Whole,      // every bit of it decoded
    Damaged,    // libjpeg reported corrupt data or a premature end
    NotDecoded, // libjpeg could not decode it (a kind it does not read, or no file): no verdict
};

// Decodes the JPEG file at `path` at an eighth of its size, which still
// decodes every bit of its data, and stops at the first report of damage.
// Warnings about anything but the picture's data (an unknown marker, an
// unusual JFIF version or colour transform, a bad ICC marker) do not count,
// and neither do bytes after the end marker, which the decoder never reads.
JpegData jpegData(const QString& path);

// Whether a picture file that Qt's image reader is to decode lacks data its
// headers declare, judged from the headers and the file's size alone, before
// any pixel is allocated. Qt hands out a BMP or GIF that ends early with the
// missing part blank, and allocates a picture as large as a PNG's or BMP's
// header says before it finds the data missing. What is judged:
// - BMP: uncompressed rows (padded to 4 bytes) against the bytes after the
//   pixel data's offset; run-length-coded data walked up to its end code, or
//   to the last row;
// - PNG: the file against the least that deflate can squeeze the declared
//   rows into (1032 to 1, its utmost);
// - GIF: the first picture's data blocks, which Qt reads, up to their end;
// - ICO: the first icon's declared bytes, which Qt reads.
// Anything else, and any header these rules do not cover, is left to the
// decoder: false.
bool pictureDataCutShort(const QString& path);
