#pragma once
// Filling the colour lookup grids of a lookup-table profile from fitted
// polynomial models: the 16-bit Lab grid of an 'mft2' A2B0 tag (legacy Lab
// encoding), from the colorimetric model, optionally blended with a corrected
// linear model, or from a spectral model through spectral integration; and a
// grid of 16-bit spectral reflectances.
//
// Grid walk: gridPoints nodes per input, node i at the value i x 256 /
// (gridPoints - 1) (33 points: 0, 8, ..., 256; 17 points: 0, 16, ..., 256),
// red slowest, then green, then blue; each node holds its outputs as native
// 16-bit values.
//
// The caller allocates the grid and sets gridPoints (at least 2) and gridBytes
// in the LutRecord; a grid smaller than the walk needs is refused
// (kEngineBadDeviceSpace) before anything is written, as is any device space
// other than 'RGB ' or a model without three channels.

#include <cstdint>

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/LutRecords.h"
#include "engine/PolyModel.h"

// Installs the blend model: the coefficient values with their rows and cols
// (bounded by the model's blend block), the eight gammas, and the corrections
// when given and either of their counts is non-zero.
void SetBlendModel(PolyModel* model, const MatrixBlock* blendCoefficients, const float gammas[8],
                   const LChCorrectionTable* corrections);

// Node value i of a grid of gridPoints per input, on 0..256.
double GridNodeValue(int i, int gridPoints);

// Lab grid from the colorimetric model. With blend coefficients, each node
// mixes the model's XYZ with the blend model's, weighted by min(dE2000, 15)/15
// between the model's Lab and the blend model's corrected Lab. With the
// model's neutral-axis flag, nodes of equal inputs get a* = b* = 0 and the
// last node L* = 100.
// With input tables in the record (16-bit 'mft2'), the tables receive one
// input curve for all three channels, evenly in lightness along the model's
// mean gamma response, and the nodes are sampled where the curve puts them
// (engine/GridShaper.h); without, nodes lie at i / (gridPoints - 1).
// With `patches` (the device values the model was fitted on, 0..255), the
// blend is faded out near them: no blend at nodes within one cell of a patch,
// the full blend from two cells on, so the grid keeps the fitted colours of
// the chart and the blend tames only the model's extrapolation.
EngineCode FillRgbClut(PolyModel* model, LutRecord* lut, const float gammas[3], uint32_t deviceSpace,
                       const MeasurementSet* patches = nullptr);

// Lab grid from a spectral model: each node's spectrum (node values taken on
// the 0..255 scale, so the last node evaluates the model at 256/255) is
// written into spectralBlock, whose start, end and step give the bands, and
// integrated under D50. No blend and no neutral axis. errWrongColorSpace when
// the bands cannot be integrated, errUnsupported when they are no usable range.
EngineCode FillSpectralClut(PolyModel* model, SpectralData* spectralBlock, LutRecord* lut, const float gammas[3],
                            uint32_t deviceSpace);
// Grid of reflectances: each node holds one 16-bit value per band of
// spectralBlock, the band (percent) / 100 clipped to 0..1 times 65535.
EngineCode FillSpectralGrid(PolyModel* model, SpectralData* spectralBlock, LutRecord* lut, const float gammas[3],
                            uint32_t deviceSpace);
