/*
 * Fills the colour grid of a LUT by evaluating a fitted three-channel camera model at its nodes,
 * red varying slowest and blue fastest. FillRgbClut goes through XYZ to 16-bit Lab and can mix in
 * the second, linear model that SetBlendModel stores in the PolyModel, so that call has to come
 * first when blending is wanted. The two spectral fills share one grid walk and differ in what
 * they store per node: Lab worked out from the spectrum, or the spectrum's bands themselves. The
 * fills check device space, channel count, coefficients and grid size before they write to the
 * LUT.
 */
#include "engine/ClutFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"
#include "colour/IccSignature.h"
#include "colour/ResultCodes.h"
#include "colour/SpectralWeighting.h"
#include "engine/GridRead.h"
#include "engine/GridShaper.h"
#include "engine/PcsEncoding.h"

namespace {

// Largest a or b the legacy 16-bit Lab encoding holds: (127.99609375 + 128) * 256 = 65535.
constexpr float kMaxAB = 127.99609375f;
// Colour difference between the two models at which the blend weight stops growing.
constexpr float kBlendDeltaELimit = 15.0f;
// Nodes this many cells or more from every patch take the full blend.
constexpr float kBlendReachCells = 2.0f;

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// XYZ on 0..1 as 0..100, clipped to 0..200.
void scaleXyz(float xyz[3])
{
    for (int c = 0; c < 3; ++c)
        xyz[c] = clampf(100.0f * xyz[c], 0.0f, 200.0f);
}

// Tells whether the grid buffer holds g * g * g nodes of 16-bit values, worked out in 64 bits. 33
// points with 3 values need 33 * 33 * 33 * 3 * 2 = 215622 bytes. Fewer than two points are refused
// because GridNodeValue divides by gridPoints - 1.
bool lutGridFits(const LutRecord* lut, uint64_t valuesPerNode)
{
    if (!lut || !lut->grid || lut->gridPoints < 2 || valuesPerNode == 0)
        return false;
    const uint64_t g = lut->gridPoints;
    return g * g * g * valuesPerNode * sizeof(uint16_t) <= lut->gridBytes;
}

// Number of bands with both ends counted: 380 to 730 in steps of 10 gives 36. Returns 0 for a null
// block, a step or range that makes no sense, or more bands than kSpectralValueCount, so callers
// need to test only for 0.
int bandCount(const SpectralData* block)
{
    if (!block || block->step <= 0 || block->end < block->start)
        return 0;
    const int B = (block->end - block->start) / block->step + 1;
    return B <= kSpectralValueCount ? B : 0;
}

// Walks the grid for the spectral fills: evaluates the spectral model at each
// node into the block and lets `store` write the node's outputs.
template <typename Store>
EngineCode walkSpectralGrid(PolyModel* model, SpectralData* block, LutRecord* lut, const float gammas[3],
                            int valuesPerNode, Store store)
{
    const int g = lut->gridPoints;
    auto* node = static_cast<uint16_t*>(lut->grid);
    // The loop order has to match the LUT layout, since node simply advances by valuesPerNode. An
    // error leaves the loop at once, with the nodes before it already written.
    for (int ir = 0; ir < g; ++ir)
        for (int ig = 0; ig < g; ++ig)
            for (int ib = 0; ib < g; ++ib, node += valuesPerNode) {
                const float points[3] = {float(GridNodeValue(ir, g)), float(GridNodeValue(ig, g)),
                                         float(GridNodeValue(ib, g))};
                const EngineCode code = EvaluateSpectralModel(model, points, block, 1, gammas);
                if (code != kEngineOk)
                    return code;
                if (!store(*block, node))
                    return engineCodeFromColour(errWrongColorSpace);
            }
    return kEngineOk;
}

} // namespace

// Position of node i on a 0..256 scale, so the last node is 256, not 255: with 33 points the
// spacing is 8 and node 32 gives 256. FillRgbClut divides by 256 to get 0..1. gridPoints must be
// at least 2.
double GridNodeValue(int i, int gridPoints)
{
    return double(i) * 256.0 / double(gridPoints - 1);
}

// Copies the blend model into storage the PolyModel already has; nothing is allocated here. With
// no coefficients on either side the stored ones stay, but the gammas are replaced regardless.
// gammas must supply kPolyGammaSlots values.
void SetBlendModel(PolyModel* model, const MatrixBlock* blendCoefficients, const float gammas[8],
                   const LChCorrectionTable* corrections)
{
    MatrixBlock* blend = model->blendCoefficients;
    if (blend && blendCoefficients) {
        // A matrix larger than the allocation is cut to it, and the stored size follows the cut.
        // Zero rows switch blending off in FillRgbClut.
        const uint16_t rows = std::min(blendCoefficients->rows, blend->allocatedRows);
        const uint16_t cols = std::min(blendCoefficients->cols, blend->allocatedCols);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                blend->data[i][j] = blendCoefficients->data[i][j];
        blend->rows = rows;
        blend->cols = cols;
    }
    std::copy(gammas, gammas + kPolyGammaSlots, model->blendGammas);
    // A null or empty table leaves the model's present corrections in place.
    if (corrections && (corrections->primaryCount != 0 || corrections->localCount != 0))
        model->corrections = *corrections;
}

// Fills a three-value Lab grid, and for an 'mft2' LUT with usable input tables writes those tables
// too. Bad coefficients or a grid buffer that is too small return the same code as a wrong device
// space. Without patches the blend weight depends on the colour difference alone.
EngineCode FillRgbClut(PolyModel* model, LutRecord* lut, const float gammas[3], uint32_t deviceSpace,
                       const MeasurementSet* patches)
{
    if (deviceSpace != sigRGB || model->channels != 3 || !model->coefficients || !lutGridFits(lut, 3))
        return kEngineBadDeviceSpace;

    const int g = lut->gridPoints;
    const MatrixBlock* blend = model->blendCoefficients;
    const bool blended = blend && blend->rows > 0;
    const bool corrected = model->corrections.primaryCount != 0 || model->corrections.localCount != 0;
    // One input curve for the three channels, so that device grays stay on
    // the grid's diagonal (the neutral axis): evenly in lightness along the
    // mean response of the model's gammas.
    std::vector<double> nodes(static_cast<size_t>(g));
    const int entries = lut->inputTableBytes / 2;
    const bool shaped = lut->type == iccSignature("mft2") && entries >= 2 && lut->inputTables[0]
        && lut->inputTables[1] && lut->inputTables[2];
    // Curve and node positions belong together: the grid must be evaluated at the device values
    // which the input tables send to its nodes. Without the curve the nodes are evenly spaced on
    // 0..1.
    if (shaped) {
        auto* table = static_cast<uint16_t*>(lut->inputTables[0]);
        RgbClutShaper(gammas, table, entries);
        std::copy(table, table + entries, static_cast<uint16_t*>(lut->inputTables[1]));
        std::copy(table, table + entries, static_cast<uint16_t*>(lut->inputTables[2]));
        GridShaperNodes(table, entries, g, nodes.data());
    } else {
        for (int i = 0; i < g; ++i)
            nodes[size_t(i)] = GridNodeValue(i, g) / 256.0;
    }
    // How far each node lies from the chart's patches, in cells: the blend
    // tames the model where it extrapolates, not where the patches hold it.
    std::vector<float> reach;
    if (blended && patches && patches->samples && patches->sampleCount > 0) {
        // Starting at the limit lets the loop below visit only nodes near a patch; the others
        // already hold the value for full blend.
        reach.assign(size_t(g) * g * g, kBlendReachCells);
        const auto* table = shaped ? static_cast<const uint16_t*>(lut->inputTables[0]) : nullptr;
        for (int k = 0; k < patches->sampleCount; ++k) {
            double t[3];
            int lo[3], hi[3];
            for (int c = 0; c < 3; ++c) {
                const double d = std::min(std::max(patches->samples[k].device[c] / 255.0, 0.0), 1.0);
                t[c] = GridShaperValue(table, entries, d) * (g - 1);
                // The window is cut at the grid's edges. A patch at 4.3 cells on an axis visits
                // nodes 2 to 7 there.
                lo[c] = std::max(0, int(std::floor(t[c] - kBlendReachCells)));
                hi[c] = std::min(g - 1, int(std::ceil(t[c] + kBlendReachCells)));
            }
            for (int ir = lo[0]; ir <= hi[0]; ++ir)
                for (int ig = lo[1]; ig <= hi[1]; ++ig)
                    for (int ib = lo[2]; ib <= hi[2]; ++ib) {
                        // Distance is the largest of the three axis offsets, not the Euclidean
                        // one. A node 1.7 cells from its nearest patch gets away = 0.7 below.
                        const double cells = std::max({std::fabs(ir - t[0]), std::fabs(ig - t[1]), std::fabs(ib - t[2])});
                        float& r = reach[(size_t(ir) * g + ig) * g + ib];
                        r = std::min(r, float(cells));
                    }
        }
    }
    auto* node = static_cast<uint16_t*>(lut->grid);

    for (int ir = 0; ir < g; ++ir)
        for (int ig = 0; ig < g; ++ig)
            for (int ib = 0; ib < g; ++ib, node += 3) {
                const float rgb[3] = {float(nodes[size_t(ir)]), float(nodes[size_t(ig)]), float(nodes[size_t(ib)])};
                // Full blend beyond kBlendReachCells of every patch, none within one cell.
                const float away = reach.empty()
                    ? 1.0f
                    : clampf(reach[(size_t(ir) * g + ig) * g + ib] - 1.0f, 0.0f, kBlendReachCells - 1.0f)
                        / (kBlendReachCells - 1.0f);
                float xyz1[3], lab[3];
                EvaluatePolyModel(model->degree, rgb, xyz1, model->coefficients, gammas);
                scaleXyz(xyz1);
                xyzToLab(xyz1, lab);

                if (blended) {
                    float xyz2[3], lab2[3];
                    EvaluateLinearModel(rgb, xyz2, blend, model->blendGammas, blend->cols);
                    scaleXyz(xyz2);
                    xyzToLab(xyz2, lab2);
                    // Corrections act on lab2 only, so they change nothing when no blend model is
                    // set.
                    if (corrected)
                        ApplyLChCorrections(lab2, model->corrections);
                    // The corrected colour only steers the weight; the mix
                    // takes the blend model's own XYZ.
                    const float w = away * std::min(deltaE2000(lab, lab2), kBlendDeltaELimit) / kBlendDeltaELimit;
                    // The mix is done in XYZ and then converted, replacing the first model's Lab.
                    // For example, away 0.5 and a difference of 6 give w = 0.5 * 6 / 15 = 0.2, a
                    // fifth of the blend model.
                    float xyz[3];
                    for (int c = 0; c < 3; ++c)
                        xyz[c] = w * xyz2[c] + (1.0f - w) * xyz1[c];
                    xyzToLab(xyz, lab);
                }

                // Keeps a and b within the range of the legacy encoding.
                lab[1] = clampf(lab[1], -128.0f, kMaxAB);
                lab[2] = clampf(lab[2], -128.0f, kMaxAB);
                // The shared input curve puts equal device values on the diagonal, so clearing a
                // and b here makes device grays neutral. Lightness stays as modelled except at the
                // last node, which is pinned to 100.
                if (model->neutralAxis && ir == ig && ig == ib) {
                    lab[1] = lab[2] = 0.0f;
                    if (ir == g - 1)
                        lab[0] = 100.0f;
                }
                const double labD[3] = {lab[0], lab[1], lab[2]};
                encodeLab16(LabEncoding::Legacy16, labD, node);
            }
    return kEngineOk;
}

// Fills a Lab grid from the spectral model, using spectralBlock as scratch space that is
// overwritten at each node. Its range and step must be set beforehand, as they decide the band
// count.
EngineCode FillSpectralClut(PolyModel* model, SpectralData* spectralBlock, LutRecord* lut, const float gammas[3],
                            uint32_t deviceSpace)
{
    if (deviceSpace != sigRGB || model->channels != 3 || !model->coefficients || !lutGridFits(lut, 3))
        return kEngineBadDeviceSpace;
    if (bandCount(spectralBlock) == 0)
        return engineCodeFromColour(errUnsupported);
    return walkSpectralGrid(model, spectralBlock, lut, gammas, 3, [](const SpectralData& spectrum, uint16_t* node) {
        float xyz[3], lab[3];
        if (!spectrumToXYZLabDefault(spectrum, xyz, lab))
            return false;
        for (float& v : xyz)
            v = clampf(v, 0.0f, 200.0f);
        // Lab is worked out again so that it agrees with the clipped XYZ; the values from the
        // conversion above are dropped.
        xyzToLab(xyz, lab);
        const double labD[3] = {lab[0], clampf(lab[1], -128.0f, kMaxAB), clampf(lab[2], -128.0f, kMaxAB)};
        encodeLab16(LabEncoding::Legacy16, labD, node);
        return true;
    });
}

// Stores the spectrum itself, one 16-bit value per band, so the grid buffer must be sized for B
// values per node. An unusable block gives B = 0, which lutGridFits refuses, and the result is
// then kEngineBadDeviceSpace.
EngineCode FillSpectralGrid(PolyModel* model, SpectralData* spectralBlock, LutRecord* lut, const float gammas[3],
                            uint32_t deviceSpace)
{
    const int B = bandCount(spectralBlock);
    if (deviceSpace != sigRGB || model->channels != 3 || !model->coefficients || !lutGridFits(lut, uint64_t(B)))
        return kEngineBadDeviceSpace;
    return walkSpectralGrid(model, spectralBlock, lut, gammas, B, [B](const SpectralData& spectrum, uint16_t* node) {
        // Percent values are clipped to 0..100 and spread over 0..65535, with the fraction cut
        // off: 50 becomes 32767.
        for (int j = 0; j < B; ++j)
            node[j] = uint16_t(std::min(std::max(spectrum.values[j] / 100.0, 0.0), 1.0) * 65535.0);
        return true;
    });
}
