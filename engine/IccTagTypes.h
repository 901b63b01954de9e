#pragma once
// Serialisers of the ICC tag types the engine writes. Each writes one whole
// tag (type signature, four reserved bytes, body) at the cursor, pads it to a
// multiple of 4 and returns the padded size, or 0 when it did not fit (the
// writer has then failed and keeps failing).
//
//   type     serialiser      body
//   'text'   WriteTextTag    characters and one zero
//   'XYZ '   WriteXyzTag     X, Y, Z as s15Fixed16
//   'curv'   WriteCurvTag    count; one entry: u8Fixed8 gamma (entry / 1000); else 16-bit entries
//   'desc'   WriteDescTag    ASCII, empty Unicode part, ScriptCode part of 67 bytes
//   'mluc'   WriteMlucTag    one en/US record of UTF-16BE code units
//   'mft1'/'mft2' WriteLutTag   identity matrix, input tables, grid, output tables
//   'mAB '   WriteMabTag     B curves, matrix, M curves, grid, A curves
//   'data'   WriteP1mxTag    nine big-endian floats of the private 'P1MX' matrix
//
// Version 4 carries the description and the copyright as 'mluc' (it has no
// 'desc' type and asks 'mluc' of 'cprt'); version 2 as 'desc' and 'text'.
// 'text' stays a version-4 type: the target text and the private texts keep it.

#include "engine/IccByteWriter.h"
#include "engine/LutRecords.h"
#include "framework/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

uint32_t WriteTextTag(IccByteWriter& out, std::string_view text);
uint32_t WriteXyzTag(IccByteWriter& out, const float xyz[3]);
uint32_t WriteCurvTag(IccByteWriter& out, const uint16_t* entries, uint32_t count);
// Version-2 description; the size before padding is text length + 91.
uint32_t WriteDescTag(IccByteWriter& out, std::string_view text);
// At most `maxUnits` UTF-16 code units of the text (a surrogate pair is never
// split); the size before padding is 28 + 2 x units.
uint32_t WriteMlucTag(IccByteWriter& out, std::string_view text, size_t maxUnits = SIZE_MAX);
// Bytes WriteMlucTag will need for the whole text, padded.
size_t mlucTagSize(std::string_view text);
uint32_t WriteLutTag(IccByteWriter& out, const LutRecord& lut);
uint32_t WriteMabTag(IccByteWriter& out, const MabRecord& mab);
uint32_t WriteP1mxTag(IccByteWriter& out, const float matrix[9]);

// Three s15Fixed16 numbers (12 bytes).
void WriteXyzNumber(IccByteWriter& out, const float xyz[3]);
// dateTimeNumber: year, month (1-12), day, hours, minutes, seconds.
void WriteIccDateTime(IccByteWriter& out, const std::tm& time);
// The local time of now, as profiles of this system are stamped.
std::tm iccLocalTimeNow();

// The text's UTF-16 code units (8-bit texts are UTF-8; an invalid sequence
// becomes U+FFFD).
std::u16string ToWideText(std::string_view text);

// Turns 16-bit or 32-bit elements of native order into big-endian in place.
void SwapByteOrder(void* buffer, size_t bytes, int elementSize);

// Bytes a serialiser will need, padded; 0 for a record it cannot write
// (a table or grid size that does not match its counts).
size_t lutTagSize(const LutRecord& lut);
size_t mabTagSize(const MabRecord& mab);

// Bytes of one curve element ('curv' or 'para') of an 'mAB ' table as it
// stands at `at` in big-endian data, padded to 4; 0 when it is neither or
// does not lie within the data.
size_t curveElementSize(const ByteCursor& data, size_t at);
