#pragma once
// The parametric camera model of a camera profile and its optimiser.
//
// Model (device values v_j on 0..1, j < N channels; XYZ out on 0..1):
//   per channel: optional transfer curve, channel offset, bias/gain curve,
//   exponent; then a 3 x N matrix with post-matrix offsets; then per output
//   row: output offset, bias/gain curve and exponent.
// Which parameter groups take part, and whether a group has one value for all
// channels (rows) or one each, is set by the model flags below. The optimiser
// fits the packed parameters stage by stage with Powell's direction-set method
// (golden-ratio bracketing and Brent's line minimisation) against the measured
// patches, and turns the fitted model into an ICC Lab grid or into the
// matrices and tone curve of a DNG camera profile.
//
// Bias B(x, a) = min(1, x / ((1/a - 2)(1 - x) + 1)) and gain
// G(x, a) = min(1, (t - x) / (t - 1)), t = (1/a - 2)(1 - 2x) (0 at x = 0); both
// are the identity at a = 0.5. Parameters at or beyond their poles (a <= 0,
// a zero denominator) give a finite value, never NaN.

#include <cstdint>

#include "colour/ColourConversions.h"
#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/LChCorrection.h"
#include "engine/LutRecords.h"
#include "engine/ProfileRequest.h"

// Model flags: parameter groups ("One": element 0 serves all channels or rows).
enum CameraModelFlag : uint32_t {
    kModelMatrix = 0x1,                 // always packed
    kModelChannelOffset = 0x2,          // per channel
    kModelPostOffset = 0x4,             // per channel, added after the matrix
    kModelOutputOffsetRows = 0x8,
    kModelOutputOffsetOne = 0x10,
    kModelChannelBiasOne = 0x20,
    kModelChannelBiasEach = 0x40,
    kModelChannelGainOne = 0x80,
    kModelChannelGainEach = 0x100,
    kModelChannelExponentOne = 0x200,
    kModelChannelExponentEach = 0x400,
    kModelOutputBiasOne = 0x800,
    kModelOutputBiasRows = 0x1000,
    kModelOutputGainOne = 0x2000,
    kModelOutputGainRows = 0x4000,
    kModelOutputExponentOne = 0x8000,
    kModelOutputExponentRows = 0x10000,
    kModelMatrixRow1ThreeColumns = 0x20000, // matrix row 1 stays 0 beyond its third column
};

// Room of the best-parameter vector: enough for every flag set on three channels.
constexpr int kOptimizerParameterCapacity = 81;
// Most device channels the model carries.
constexpr int kOptimizerMaxChannels = kDeviceValueCount;

// The cost modes of OptimizerCost.
enum OptimizerCostMode : int32_t {
    kCostMean = 0,
    kCostMax = 1,
    kCostCombined = 2,             // (mean + max) / 2
    kCostCombinedWhite = 3,        // + half the "LC" mean
    kCostCombinedWhiteBlack = 4,   // + half the "LC" and half the "BK" mean
    kCostCombinedPenalised = 5,    // combined, best vector by the penalised mean
};

// A stage of the model: the parameter arrays it works on and its flags. The
// arrays belong to the caller (the run), which keeps them from stage to stage.
struct OptimizerStage {
    uint16_t count;    // parameters packed
    uint16_t channels; // device channels N
    uint16_t groups;   // parameter groups packed, the three matrix rows counted
    uint32_t flags;    // CameraModelFlag bits
    double* matrix;          // 3 x N, row-major
    double* postOffset;      // N
    double* channelOffset;   // N
    double* outputOffset;    // 3
    double* channelBias;     // N
    double* channelGain;     // N
    double* channelExponent; // N
    double* outputBias;      // 3
    double* outputGain;      // 3
    double* outputExponent;  // 3
};

// Mean, max, three fields a stage does not set, mean over "LC" patches and
// over "BK" patches (-1 without any): the layout of FitStatistics.
using StageResult = FitStatistics;

struct CameraOptimizer;
// The function Powell minimises; OptimizerCost unless replaced.
using OptimizerObjective = double (*)(CameraOptimizer* optimizer, const double* parameters);

struct CameraOptimizer {
    double* bestParameters;              // kOptimizerParameterCapacity doubles
    const ProgressCallbacks* callbacks;  // or null
    int32_t stageStart;                  // progress range of the current stage
    int32_t stageEnd;
    // The current line search.
    int32_t lineCount;
    const double* linePoint;
    const double* lineDirection;
    double* lineWork;                    // kOptimizerParameterCapacity doubles
    const MeasurementSet* measured;      // patches the cost compares with
    float levels[3];                     // the run's white levels
    float white[3];                      // white of the Lab conversion; X <= 0: D50
    float bestMean, bestMax, bestCombined, bestPenalised;
    int32_t formula;                     // 0 dE76, 1 dE94, 2 dE2000, 3 dE2000 without lightness weight
    int32_t costMode;                    // OptimizerCostMode
    // Non-zero: a stage whose best carries a patch beyond the output clamp
    // at 1 (CameraModelBeyondClamp) goes on searching with costBeyondClamp.
    int32_t leaveClamp;
    // Non-zero: the cost also rises with how far an output lies beyond the
    // clamp where its patch's colour does not.
    int32_t costBeyondClamp;
    OptimizerStage model;
    PointTable outputCurves[3];          // X, Y, Z; empty unless a caller fills them
    LChCorrectionTable corrections;      // empty unless a caller fills it
    const TransferCurves* transferCurves; // or null
    OptimizerObjective objective;
    void* objectiveContext;              // free for a replaced objective
    // The arrays the model points at until a stage installs the caller's.
    double ownArrays[3 * kOptimizerMaxChannels + 6 * kOptimizerMaxChannels + 12];
    // The measured Lab of the stage's patches (three per patch), read once
    // when the stage starts; used while `measured` is still that set.
    double* measuredLab;
    int32_t measuredLabCapacity;
    int32_t measuredLabCount;
    const MeasurementSet* measuredLabFor;
    // Every patch's channel values before the matrix (kOptimizerMaxChannels
    // per patch), with the parameters they were computed for: a trial that
    // leaves a channel's parameters alone reuses them.
    double* channelValues;
    uint32_t channelValuesValid; // bit j: channel j holds
    double channelValueKeys[kOptimizerMaxChannels][5];
    const TransferCurves* channelCurvesFor;
};

// Sets up a caller-owned record (zeroed or destroyed before): formula 2, cost
// mode 0, progress range 0..100, no white, the model on the record's own
// arrays. Returns the record, or null with *code = kEngineOutOfMemory.
CameraOptimizer* NewCameraOptimizer(CameraOptimizer* optimizer, const ProgressCallbacks* callbacks,
                                    EngineCode* code);
// Frees the buffers; the record may be set up again.
void DestroyCameraOptimizer(CameraOptimizer* optimizer);

// Number of values PackParameters writes for these flags and channels.
int CameraParameterCount(uint32_t flags, int channels);

// Fits the stage's parameters to the measured set (its device values on
// 0..255 against its Lab). The arrays receive the best vector any cost
// evaluation met. kEngineFailed (0xFFFF) when aborted through the callbacks
// (the arrays then keep their values from before the stage) or when the set
// has more channels or parameters than the model holds.
EngineCode RunOptimizerStage(CameraOptimizer* optimizer, const MeasurementSet* measuredSet, OptimizerStage* stage,
                             StageResult* result, float* perPatchOut, int perPatchCount);

// How far the current model carries the measured set's patches beyond the
// output clamp at 1 where their own colours do not lie: X, Y and Z (0..1)
// summed over the patches. A patch there reads as the clamp, however far.
double CameraModelBeyondClamp(CameraOptimizer* optimizer);
// Less than this beyond the clamp is rounding: the patches read as their own
// colours within a few hundredths of a unit.
constexpr double kBeyondClampTolerance = 1e-3;

// The cost of a parameter vector against the measured set, by the cost mode;
// keeps the best vector met in bestParameters.
double OptimizerCost(CameraOptimizer* optimizer, const double* parameters);

// One channel of the current model before the matrix: device value (0..1)
// through the transfer curve, offset, bias, gain and exponent of channel j.
double CameraChannelValue(const CameraOptimizer* optimizer, int channel, double deviceValue, uint32_t flags);
// The same after the transfer curve: from the value the curve gives (0..1).
double CameraChannelCurve(const CameraOptimizer* optimizer, int channel, double curvedValue, uint32_t flags);
// One colour through the current model: deviceValues[channels] on 0..1 to XYZ
// on 0..1; with cube each value is cubed first.
void EvaluateCameraModel(const CameraOptimizer* optimizer, int channels, const double* deviceValues,
                         double outXYZ[3], uint32_t flags, bool cube);
// The model before its output stage: the matrix, offsets and output offsets
// from channel values x[channels] (CameraChannelValue of each channel), XYZ
// on the 0..1 scale, unclamped. With `ceilings` (a channel value per
// channel), a channel's rise above its ceiling adds light of the colour the
// model gives at the ceilings, its rise over the ceiling a share of it
// (three channels each a third), instead of taking its own weights on.
// Above the chart's white, where the model only extrapolates, those weights
// can take Y down without bound (a phone JPEG's blue did, 4.9 times its
// value), so that a brighter device value turns darker; more light of the
// white's colour makes every brighter value lighter and takes highlights
// towards the white, and a rise of all channels alike is the model's own.
void CameraModelLinearOutputs(const CameraOptimizer* optimizer, int channels, const double* x, double outXYZ[3],
                              uint32_t flags, const double* ceilings = nullptr);
// Whether the flags shape the outputs beyond the clamp (a bias, gain or exponent).
bool CameraModelShapesOutputs(uint32_t flags);

// Packs the stage's arrays into optimizer->bestParameters and sets the
// stage's count and groups.
void PackParameters(CameraOptimizer* optimizer, OptimizerStage* stage);
// Writes a packed vector back into the stage's arrays (skipped matrix elements become 0).
void UnpackParameters(const CameraOptimizer* optimizer, OptimizerStage* stage, const double* vector);
// bestParameters with the model's count, channels and flags.
void GetBestParameters(const CameraOptimizer* optimizer, double* outVector, int* outCount, int* outChannels,
                       uint32_t* outFlags);
// Unpacks the vector into the optimiser's model under channels and flags, then packs it.
void SetModelParameters(CameraOptimizer* optimizer, const double* vector, int channels, uint32_t flags);
void SetTransferCurves(CameraOptimizer* optimizer, const TransferCurves* curves);
// A channel value (0..1) through transfer curves (null: unchanged): a
// 65,536-entry curve read at trunc(x x 65535), a 256-entry one interpolated.
double CameraTransferCurveValue(const TransferCurves* curves, int channel, double x);

// Mean, max, "LC" and "BK" means of the colour differences under the model's
// current parameters; perPatchOut[k] for k < perPatchCount when given.
void ComputeStageResult(CameraOptimizer* optimizer, StageResult* result, float* perPatchOut, int perPatchCount);

// Powell's direction-set minimisation of the optimiser's objective from
// point[count], with the directions as the rows of directions[count][count].
// point receives the minimum, directions the final set.
// kEngineFailed when the abort callback stops it; 200 iterations end it
// without failure.
EngineCode Powell(CameraOptimizer* optimizer, double* point, double** directions, int count, double ftol,
                  int* outIterations, double* outValue);
// Minimises along direction from point: point moves to the minimum and
// direction becomes the step taken; *outValue the objective there.
void LineMinimise(CameraOptimizer* optimizer, double* point, double* direction, int count, double* outValue);
// The objective at linePoint + t x lineDirection.
double CostAlongLine(CameraOptimizer* optimizer, double t);
// Golden-ratio bracketing of a minimum of CostAlongLine from a and b.
void BracketMinimum(CameraOptimizer* optimizer, double* a, double* b, double* c, double* fa, double* fb,
                    double* fc);
// Brent's minimisation of CostAlongLine inside the bracket (a, b, c).
double Brent(CameraOptimizer* optimizer, double a, double b, double c, double tol, double* outMin);

// A rows x cols matrix of doubles in one block behind a row-pointer array (zeroed).
double** NewParamMatrix(int rows, int cols);
void FreeParamMatrix(double** matrix);
// A vector copied from values (zeroed when values is null).
double* NewParamVector(const double* values, int count);
void FreeParamVector(double* vector);

// What the lookup grid of a camera profile knows of the chart the model was
// fitted to; every part may be left out.
struct MatrixClutChart {
    // Colours (three device values 0..1 each, up to four) put exactly on
    // grid nodes, such as the chart's white and black.
    const double* anchors = nullptr;
    int anchorCount = 0;
    // The chart's colours (three device values 0..1 each).
    const double* patches = nullptr;
    int patchCount = 0;
    // The device values (0..1) of the chart's white and its luminance (0..1
    // of a perfect white's).
    const double* white = nullptr;
    double whiteY = 1.0;
    // The device values (0..1) of the chart's darkest patch and its
    // luminance (0..1 of a perfect white's).
    const double* black = nullptr;
    double blackY = 0.0;
};

// Fills the Lab grid of an 'mft2' lookup record (caller-allocated grid,
// gridPoints and gridBytes set) from the model: red slowest, legacy 16-bit
// Lab. space 'RGB ' or 'GRAY' (a* = b* = 0); -1 for another space or a grid
// that cannot hold the walk. With 16-bit input tables in the record, each
// table receives the channel's curve evenly in lightness along the model's
// own channel response (below the chart's black, spread down to black as
// the shadows continue), and the nodes are sampled where the curves put them
// (engine/GridShaper.h); the chart's anchors are put exactly on nodes.
// Without tables, node i lies at i / (gridPoints - 1). With the chart's
// patches, the nodes of the cells around them are fitted to the model
// inside the cells (engine/GridFit.h), device black and white and the
// anchors on nodes keeping the model's colours; without, every node holds
// the model's colour at it. With the chart's white, the model above the
// white brought to a perfect white extrapolates towards the white
// (CameraModelLinearOutputs) for the device's grays, while a colour of one
// or two channels there is a brighter light of the colour where its ray
// from device black reaches the white's level, its hue kept (colours in
// between take a share of each by how far they lie from the device's gray).
// With the chart's white or black, no colour on a ray from device black is
// darker than a dimmer colour on it (gray added where the model's weights
// would take it lower). With the chart's black, the model holds where
// a device colour is lighter than that black in one channel at least (in
// the values the model takes as linear), no darker there than the black's
// luminance shared out among its channels (a third each, in proportion to
// the channel's share of the black's level up to the whole; brought up by
// adding gray); below the black in every channel the colour is the model's
// on the black's level scaled down by its level (CameraShadowCurve), fading
// into the device's gray towards device black, which is black; the nodes
// there keep those colours when the grid is fitted.
// Colours beyond what the grid holds keep their hue: lighter than the white
// they take the white's lightness with their chromaticity, with X or Z below
// 0 they lose chroma, and a* and b* beyond the encoding are scaled together.
// Last, as readers read the grid written, the neutral ramp and every ray
// from device black to a primary or secondary rise at every 8-bit level
// (KeepGridRaysRising, engine/RisingRays.h).
int FillMatrixClut(CameraOptimizer* optimizer, LutRecord* lut, uint32_t space, uint32_t flags,
                   bool applyCorrections, const MatrixClutChart& chart = MatrixClutChart());

// The shadows below a chart's black: s (0..1) is a device colour's level as
// a share of the black's level (the colour scaled up by 1/s lies on it), the
// result the share of the luminance the model gives there. It rises from 0
// at device black with slope 1, the luminance in proportion to the linear
// values as a sensor's is near black, to 1 at s = 1 with slope `join`, the
// model's own relative rise there (taken between 1 and kSteepestShadowJoin),
// so the shadows meet the model without a kink; in between it keeps rising.
double CameraShadowCurve(double s, double join);
// The steepest relative rise (d ln Y / d ln s) the shadows meet the model
// with: the curve's slope stays at a third of its foot's slope at least.
constexpr double kSteepestShadowJoin = 3.0;

// The tone curve of the model's output stage (count points, y on 0..1), its
// inverse, and the DNG matrices: colourMatrix = the inverse of the model's
// 3 x 3 matrix times the exposure factor, forwardMatrix = the model's matrix
// scaled to the white patch with its rows summing to the D50 white. Without
// withForwardMatrix *outFactor is 1, colourMatrix the plain inverse and
// forwardMatrix is left as it was. The white and brightest patches come from
// the set of the last stage.
// kEngineNoConvergence when the matrix cannot be inverted; kEngineFailed for
// count < 2 or a model of other than three channels.
EngineCode BuildDcpToneCurve(CameraOptimizer* optimizer, float forwardMatrix[9], float colourMatrix[9],
                             float* toneCurve, float* inverseCurve, int count, float* outFactor,
                             bool withForwardMatrix);
// inverse[i] = (first index j with curve[j] x 65535 >= i x 65535 / (count - 1),
// never decreasing) / count.
void InvertToneCurve(const float* curve, int count, float* out);
