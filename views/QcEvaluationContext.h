#pragma once
// What one evaluation pass of the quality control knows before it looks at a
// patch, and how a patch's sampled means become device values.
//
// The chart view fills the job's and the view's facts once per pass; the
// context derived from them decides the profile kind (gray or not), the
// device colour space and sample width, the per-channel factors, the
// exposure scale and the film curve.

#include "framework/IccSignature.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class PatchIF;
class Spectrum;
class TargetIF;
class tSRO_BezierLut;
class tSRO_ColorProfileIF;
class tSRO_Spline1;

// The profile type code of grayscale profiles.
constexpr int32_t kGrayProfileType = 11;

// What the job tells the evaluation (its shots, expert settings and curves).
struct QcJobFacts {
    bool allShotsRaw = false;
    bool allShotsHaveTransferFunction = false;
    bool c1InsteadOfDcp = false; // the job makes Capture One profiles in place of DCPs
    int32_t cameraProfileType = 0;
    int32_t c1ProfileType = 0;
    int32_t iccProfileType = 0;
    QString chartPath; // the chart image's file
    // The film curve: the lookup table, else the spline, else none.
    tSRO_BezierLut* filmCurveLut = nullptr;
    tSRO_Spline1* filmCurveSpline = nullptr;
    // The job's illuminant for spectral references (none: stored Lab), and
    // the observer text of its expert settings.
    const Spectrum* illuminant = nullptr;
    QString observer;
};

constexpr int kQcMaxChannels = 16;

struct QcEvaluationContext {
    int32_t profileType = 0;
    bool grayProfile = false;
    tSRO_Signature deviceSpace = 0;
    int deviceChannels = 3;
    int deviceBits = 16; // 8 for the n-colour spaces
    std::array<double, kQcMaxChannels> channelFactors{};
    double exposureScale = 1; // J
    tSRO_BezierLut* filmCurveLut = nullptr;
    tSRO_Spline1* filmCurveSpline = nullptr;
    double whiteLevel = 0; // shading: no correction while 0
    int whiteChannel = 0;
};

// True for ".icc" and ".txt" charts (chart data turned into a picture).
bool isChartDataFile(const QString& path);

int32_t qcProfileType(const QcJobFacts& job);

// 1 'GRAY', 4 'CMYK', 5 to 15 '5CLR' to 'FCLR'; any other count the image
// profile's space, else 'RGB '.
tSRO_Signature qcDeviceSpace(uint32_t channelCount, const tSRO_ColorProfileIF* imageProfile);

QcEvaluationContext makeQcEvaluationContext(const QcJobFacts& job, const TargetIF& target,
                                            const tSRO_ColorProfileIF* imageProfile, double whiteLevel,
                                            int whiteChannel);

// True when any of the first three sampled means is not 0 (0 everywhere: not sampled).
bool isPatchSampled(const PatchIF& patch);

// Channel c of the patch after shading: the mean Y times whiteLevel / w,
// where w is the white value of the white channel / 257, while both are positive.
double qcShadedValue(const QcEvaluationContext& context, const PatchIF& patch, int channel);

// The raw white of a sampled chart: the sampled means (0..1) of the first
// three channels summed over its neutral and white patches whose channels
// all stay below saturation; none without such patches.
std::optional<std::array<double, 3>> qcRawWhite(const TargetIF& target);

// The device samples of a patch, one per device channel (channels the patch
// lacks are 0): 8-bit qRound(W / 257), 16-bit qRound(W) or, with a film
// curve, qRound(curve(Y f / 65535) J 65535); W = Y f J. Clamped to the range.
void qcDeviceSamples(const QcEvaluationContext& context, const PatchIF& patch,
                     std::array<uint16_t, kQcMaxChannels>& samples);
