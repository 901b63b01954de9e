#pragma once
// Reads CGATS-style measurement and reference files (device values, Lab, XYZ,
// xyY or spectra, or both) into a measurement set, and the small text helpers
// that pick single values out of such files.

#include "colour/MeasurementSet.h"

#include <cstddef>
#include <cstdint>

// Fills `set` (initialised and still empty) with one sample per data line and
// completes its colorimetry: XYZ and Lab from spectra, Lab from XYZ, XYZ from
// Lab. A path ending in ".CIEX" (any case) holds the bytes complemented.
// Returns 0, errFile (the file cannot be read; the set is left as it was),
// errOutOfMemory or the code of allocSamples.
uint16_t readMeasurementFile(const char* path, MeasurementSet* set);

// True when the first min(len(a), len(b)) characters agree, each length
// counted to at most 255: an empty text prefix-equals everything.
bool prefixEquals(const char* a, const char* b);

// When `line` begins with `keyword`, copies the value after the keyword and one
// further character, leading blanks and tabs skipped: a value in double quotes
// runs to the closing quote, otherwise to the next blank, CR or LF; trailing
// blanks and tabs are removed. The value is cut to fit `capacity` (terminator
// included) and always terminated.
bool readKeywordValue(const char* line, size_t lineLength, const char* keyword, char* value, size_t capacity);

// Moves `cursor` past the current line: to the first CR or LF, over it and then
// over at most one LF, one CR and one LF in that order, then over blanks and
// tabs. Returns true when the text is exhausted.
bool skipLine(const char*& cursor, size_t& remaining);

// Copies the line after the first line that begins with "BEGIN_COMMENT", from
// its first non-blank character to the start of the line after it (its line
// end included). Returns 0, errFile (no such line, nothing after it, or the
// file cannot be read) or errOutOfMemory. `text` is always terminated and the
// copy is cut to fit `capacity`.
uint16_t readCommentLine(const char* path, char* text, size_t capacity);

// Finds the first occurrence of `key` in the file and copies the value after
// it: a value starting with a single quote runs to the next single quote, tab
// or LF (quotes removed), any other to the next tab or LF. Returns 0, errFile
// (key missing, value running to the end of the file, or the file cannot be
// read) or errOutOfMemory. `value` is always terminated and cut to `capacity`.
uint16_t readKeyValue(const char* path, const char* key, char* value, size_t capacity);

// True when the file can be read and contains `text`.
bool fileContains(const char* path, const char* text);
