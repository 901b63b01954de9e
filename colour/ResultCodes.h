#pragma once
// Result codes of the colour-data library, shared with the profile engine.
//
// Every function that can fail returns one of these unsigned 16-bit values.
// Some carry a negative value in their 16-bit form (-108 is 0xFF94): compare
// only against the named constants, never against a negative literal, because
// `code == -108` promotes the uint16_t to int and is never true.
//
//   value    name                 meaning
//   0x0000   resultSuccess        done
//   0xFF94   errOutOfMemory       an allocation failed (-108)
//   0x8001   errCountMismatch     two sets differ in sample count or SAMPLE_LOC order
//   0x8002   errNoColorimetry     the set holds neither Lab nor XYZ
//   0x8003   errWrongColorSpace   another colour space or spectral step is needed
//   0x8004   errIndexRange        sample index outside 0..sampleCount-1
//   0x8007   errEmptySet          no samples, no spectra or no XYZ
//   0x800C   errUnsupported       unsupported device space, too many bands to write
//   0xFFFE   warnWhiteSpread      white samples differ by more than 2.5 L* (usable)
//   0xFFFF   errFile              a file cannot be opened, read or written (-1)
//   0xFF9D   errCurveSize         a tone-curve table size was not positive (-99)

#include <cstdint>
#include <string>

using ResultCode = uint16_t;

constexpr ResultCode resultSuccess = 0x0000;
constexpr ResultCode errOutOfMemory = 0xFF94;
constexpr ResultCode errCountMismatch = 0x8001;
constexpr ResultCode errNoColorimetry = 0x8002;
constexpr ResultCode errWrongColorSpace = 0x8003;
constexpr ResultCode errIndexRange = 0x8004;
constexpr ResultCode errEmptySet = 0x8007;
constexpr ResultCode errUnsupported = 0x800C;
constexpr ResultCode warnWhiteSpread = 0xFFFE;
constexpr ResultCode errFile = 0xFFFF;
constexpr ResultCode errCurveSize = 0xFF9D;

// "0x8004 (errIndexRange)": the code in hex with its name, for logs and test
// failures; an unknown code reads "0x1234 (unknown)".
std::string resultCodeName(ResultCode code);
