#pragma once
// One spot reading of the spectrophotometer, as the driver hands it to the
// controller.

#include "colour/MeasurementSet.h"

struct MeasurementRecord {
    float XYZ[3];          // as the instrument reports them (D50, CIE XYZ)
    float Lab[3];          // xyzToLab of XYZ
    SpectralData spectrum; // reflectance in percent; values past the reading's bands stay 0
};
