#pragma once
// The transfer curve a chart shot's values carry. A raw file holds the
// sensor's values, proportional to the light; a JPEG or a TIFF out of a camera
// or a raw converter holds them encoded (a power of 1/2.2 or 1/1.8, the sRGB
// curve with its linear foot, and the like). A camera model whose channel
// curves start from linear values does not find its way from one to the
// other: it ends twice as far off as a plain matrix on the same values. The
// search below finds the decoding, one for the three channels as an encoding
// applies one curve to all of them (a white balance or a colour matrix before
// the curve only scales or mixes the linear values, which the profile's
// matrix takes up):
//   d(v) = ((v + o) / (1 + o))^g  from v = o / (g - 1) on, and below it the
//   straight line from black that touches that curve there (the identity
//   when that point lies beyond white).
// d(0) = 0 and d(1) = 1; o = 0 is a plain power (the gammas 2.2 and 1.8, Adobe
// RGB), o > 0 with g > 1 a curve with a linear foot (sRGB is o = 0.055,
// g = 2.4; ITU-R BT.709 o = 0.099, g = 1 / 0.45); g <= 1 has no foot and no
// offset; o = 0, g = 1 is no decoding.
//
// The chart's neutral patches give the decoding: whatever the camera's
// sensitivities, a surface without colour gives each channel a value in
// proportion to its luminance, so the decoding is the one that makes the
// neutrals' decoded values most nearly so (in ratios: an error of a few
// percent counts alike at black and at white). Each channel gets a curve of
// its own only when such curves bring the neutrals at least twice as near as
// one curve does (a shot whose channels went through curves of their own). A
// chart of fewer than four usable neutrals gets the one decoding with which a
// 3 x 3 matrix fits its colours best.
//
// That family holds the gammas and the curves with a linear foot, but no
// curve of a shot whose black was lifted off device black (a phone's, a
// low-contrast one) nor the exponential that undoes a logarithmic encoding
// (the flat, log-like curves whose white lies as low as device 130 and whose
// black as high as 60): its search ends on its edge there, and the values
// are taken as linear, on which the camera model fits a log-like shot six
// times as far off as a shaper and matrix profile does. So a second decoding
// is fitted to the neutrals in a wider family (FitNeutralDecoding):
//   d(v) = f(v - floor) / f(top - floor) between the darkest and the
//   lightest neutral, f(t) = (1 + shape t / reach)^(1/shape) - 1, or
//   f(t) = exp(t / reach) - 1 at shape 0;
// far from the floor (a short reach) f is a power 1 / shape of the device
// value over the floor (the gammas at a floor of 0, a lifted black above,
// an offset below); shape 0 undoes a logarithm; a long reach, or shape 1, is
// the straight line. Below the darkest neutral the decoding runs straight to
// device black, as the values taken as linear do (a floor found from the
// neutrals says nothing of the shadows below them, and following it puts a
// phone's lifted shadows at no light); above the lightest it goes on along
// its tangent there (an exponential followed to device white would leave
// the chart's colours a few 16-bit steps apart). The three channels share
// one curve unless their own curves bring the neutrals nearer, taken in part
// from 1.5 times nearer and in full from 3 times; with fewer than four
// neutrals the curve is the one with which a matrix fits the chart best,
// taken in part where it fits better by a tenth and in full from three
// tenths. Nothing there turns on a threshold: the curves follow their data
// smoothly. The camera run fits its model through both decodings and keeps
// the better fit (engine/CameraRun.cpp).

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/ProfileRequest.h"

#include <cstdint>
#include <vector>

// One channel's decoding.
struct DecodingCurve {
    double offset = 0;
    double power = 1;
};
// The decoded value (0..1) of a value v (0..1).
double DecodeCurveValue(const DecodingCurve& curve, double v);

// One channel's decoding in the wider family of FitNeutralDecoding.
struct NeutralCurve {
    double floor = 0;
    double shape = 1;
    double reach = 1;
    double bottom = 0; // the darkest neutral's device value; straight to black below
    double top = 1;    // the lightest neutral's; along the tangent beyond
};
// The decoded value (0..1) of a value v (0..1), up to a scale: 1 at device 1.
double DecodeNeutralCurveValue(const NeutralCurve& curve, double v);

struct DeviceEncoding {
    // False: the values are taken as linear and the decoding is the identity.
    bool encoded = false;
    DecodingCurve channel[3];
    // True: the channels decode through the wider family instead (the
    // decoded value d_common^(1 - ownShare) x d_own^ownShare, taken at
    // `weight`: d^weight x v^(1 - weight)).
    bool throughNeutrals = false;
    NeutralCurve common, own[3];
    double ownCloser = 1.0; // how many times nearer the own curves bring the neutrals (root mean square)
    double ownShare = 0.0;
    double weight = 1.0;
    // The decoding the search found, kept or not, and whether it ended on
    // the edge of the search's range (never kept: see FindDeviceEncoding).
    DecodingCurve found[3];
    bool foundOnBound = false;
    // mean + maximum colour difference of the least-squares matrix from the
    // values as they are, and from the decoded values, to the chart's colours.
    double linearFigure = 0;
    double decodedFigure = 0;
};

// The decoded value (0..1) of channel c's value v (0..1).
double DecodeDeviceValue(const DeviceEncoding& encoding, int channel, double v);

// Searches the decoding of the device set's three channels (0..255) against
// the measured set's colours (by the formula of PolyFit's
// ColourDifferenceByFormula). An encoding is kept only when the matrix fits
// the decoded values better by a fifth at least, and when the search did not
// end on the edge of its range (a curve of another form than the search's):
// the values of a raw shot keep their linear form, to the bit. Sets of other than three channels, or of
// fewer than kEncodingSearchMinimumPatches patches, are taken as linear.
// Codes: errCountMismatch for sets of different sizes, and the codes of the
// set's colour accessors.
constexpr int kEncodingSearchMinimumPatches = 15;
EngineCode FindDeviceEncoding(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, int formula,
                              DeviceEncoding* encoding);

// The decoding of the wider family fitted to the neutrals (or, with fewer
// than four, to the matrix fit), with the same sets, codes and figures;
// `throughNeutrals` set when it decodes at all.
EngineCode FitNeutralDecoding(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, int formula,
                              DeviceEncoding* encoding);

// Decoding curves of 65,536 entries (entry i for the device value i / 65535)
// that the camera model reads its channels through, after `before` (the
// curves the device values went through first, or null). The tables own the
// values; `curves` points at them.
struct DecodingCurves {
    std::vector<uint16_t> tables[3];
    uint16_t* pointers[3] = {nullptr, nullptr, nullptr};
    TransferCurves curves{0, 0, nullptr};
};
void BuildDecodingCurves(const DeviceEncoding& encoding, const TransferCurves* before, DecodingCurves* out);
