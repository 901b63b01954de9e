#pragma once
// What a patch of a chart being measured is taken for when the user
// Ctrl-clicks it: a gray-balance patch, one of the six primaries, or a
// special patch, from the hue and chroma of its measured colour.

#include <QString>

// The CONTROL code of a plain patch whose colour has CIELab chroma `chroma`
// and hue `hue` (degrees), on a chart that already has `primaryCount`
// primary patches: "GB" up to chroma 5; "SX" once six primaries exist;
// else the primary whose hue centre lies less than 10 degrees away while the
// chroma is above 30 ("PR" 30, "PY" 90, "PG" 140, "PC" 220, "PB" 290, "PM"
// 350), and "SX" for anything else.
QString classifyPatchColour(double chroma, double hue, int primaryCount);
