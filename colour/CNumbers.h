#pragma once
// Numbers in files and texts are written and read in the C locale's form
// (point as decimal separator, no grouping), whatever locale the user runs.

#include <cstdint>
#include <string>
#include <string_view>

// Fixed notation with `decimals` digits after the point, right-aligned in at
// least `width` characters ("%*.*f").
std::string formatFixed(double value, int decimals, size_t width = 0);

// Shortest form that reads back as the same double; `precision` > 0 gives
// general notation with that many significant digits ("%.*g").
std::string formatGeneral(double value, int precision = 0);

std::string formatInteger(long long value);

// Parses the whole of `text` (after leading and trailing blanks) as a number.
// A leading '+' is accepted. Returns false and leaves `out` unchanged when the
// text is not a number or does not fit.
bool parseDouble(std::string_view text, double& out);
bool parseInteger(std::string_view text, long long& out);

// Parses the longest number at the start of `text` ("strtod" without the
// locale); returns the count of characters used, 0 when there is no number.
size_t parseDoublePrefix(std::string_view text, double& out);
