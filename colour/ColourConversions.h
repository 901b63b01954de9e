#pragma once
// Colour conversions of the colour-data library. Colour triples are three
// floats in the order of their name (X, Y, Z; L*, a*, b*; L, C, h; H, S, V).
// Scales: XYZ on 0..100 with the D50 white (96.422, 100, 82.521), L* on
// 0..100, hues in degrees unless a function says otherwise. Every function is
// pure and cannot fail; degenerate input gives a neutral value, never NaN.

#include <cstdint>

// The D50 white on the 0..100 scale.
constexpr float kD50WhiteX = 96.422f;
constexpr float kD50WhiteY = 100.0f;
constexpr float kD50WhiteZ = 82.521f;

// L*a*b* from XYZ, CIE 1976 with the knee at 0.008856 and the slope 7.787.
// Clamped: L* to 0..100, a* and b* to -128..127.996.
void xyzToLab(const float xyz[3], float lab[3]);
// The same against a given white; clamped as xyzToLab.
void xyzToLabWhite(const float xyz[3], float lab[3], const float white[3]);
// Against a given white with only L* clamped to 0..100.
void xyzToLabWithWhite(const float xyz[3], float lab[3], const float white[3]);
// D50, no clamping.
void xyzToLabUnclamped(const float xyz[3], float lab[3]);

// XYZ (D50, 0..100) from L*a*b*, without clamping.
void labValuesToXYZ(float L, float a, float b, float& X, float& Y, float& Z);
// XYZ (D50) from L*a*b*, each component clamped to 0..200.
void labToXYZ(const float lab[3], float xyz[3]);
// Brings a* and b* together towards the neutral axis, at their lightness
// and hue, until the colour has no X or Z below 0 (no light has them), so
// that XYZ need no clamping that would turn its hue; against any white. True
// when it moved them (a* = b* = 0 where L* is below 0).
bool keepLabRealColour(float lab[3]);

// Chroma and hue in degrees 0..360 (a* = b* = 0 gives hue 0).
void labToLCh(float a, float b, float& C, float& h);
// Chroma and hue on a 0..100 scale (a full turn is 100).
void labToLCh100(float a, float b, float& C, float& h);
// a*, b* from chroma and hue in degrees.
void lchToLab(float C, float h, float& a, float& b);

// CIE 1976 u', v'; negative inputs count as 0; 0, 0 for black.
void xyzToUV(float X, float Y, float Z, float& u, float& v);
// x, y and Y; x = y = 0 when X + Y + Z or Y is 0.
void xyzToxyY(float X, float Y, float Z, float& x, float& y, float& Yout);
// X, Y, Z from x, y, Y; X = Z = 0 when y is 0.
void xyYToXYZ(float x, float y, float Y, float& X, float& Yout, float& Z);

// HSV (hue in degrees, S and V on 0..1) and RGB on 0..1.
void hsvToRGB(const float hsv[3], float rgb[3]);
// H is -1 for black (no hue) and 0 for a grey.
void rgbToHSV(const float rgb[3], float hsv[3]);
// RGB on 0..255 to hue in degrees, lightness and saturation on 0..100. The
// hue formula carries a "+ 1" in its numerator, so pure red has hue 1/510.
void rgbToHSL(const float rgb[3], float& hue, float& lightness, float& saturation);

// HSV to XYZ (0..100) through the rounded ROMM working-space matrix; with
// `encoded` V is first companded by the sRGB curve.
void hsvToXYZ(const float hsv[3], float xyz[3], bool encoded);
// XYZ (0..100) to HSV through the inverse working-space matrix; with
// `encoded` the resulting V is linearised by the sRGB curve.
void xyzToHSV(const float xyz[3], float hsv[3], bool encoded);

// 16-bit camera RGB (0..65535) raised to `gamma` (sign kept) through the
// camera matrix to XYZ on 0..100, each clamped to 0..150. With `normalise`
// the matrix's white maps onto D50.
void rgb16ToXYZ(float R, float G, float B, float& X, float& Y, float& Z, float gamma, bool normalise);

// HSL of 16-bit RGB, computed on 8-bit values in whole-number arithmetic:
// each output is an 8-bit value times 257.
void rgb16ToHSL16(uint16_t R, uint16_t G, uint16_t B, uint16_t& H, uint16_t& S, uint16_t& L);

// A point table for interpolateTable: a signed 16-bit count (in a 32-bit
// slot) and that many (x, y) pairs with x ascending.
constexpr int kPointTablePairs = 100;
struct PointTable {
    int16_t count;
    float pairs[kPointTablePairs][2];
};

// Piecewise-linear lookup: y of the first pair with x <= its x, interpolated
// from the pair before; y of the first pair below it, y of the last beyond it;
// 0 for an empty table.
float interpolateTable(float x, const PointTable& table);
