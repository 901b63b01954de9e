#pragma once
// The limits the settings store puts in force for a quality-control method,
// as the chart view reads them before it judges the patches.

#include "app/k4_Settings.h"

inline QcThresholds testLimitsOfMethod(int method)
{
    k4_Settings* settings = k4_Settings::instance();
    settings->setQCMethod(method);
    return settings->getQcThresholds();
}
