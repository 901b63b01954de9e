#pragma once
// The tolerance tests a patch must pass under the quality-control methods,
// the methods' names, and the verdict colours. The limits in force come from
// the settings store (k4_Settings::getQcThresholds after setQCMethod);
// everything here takes them as a plain record, so the rules can be judged
// without a store.

#include "app/QcThresholds.h"

#include <QColor>
#include <QString>

#include <cstdint>

constexpr int kQcMethodCount = 11;

// "Metamorfoze V2 Extra Light" ... "Custom"; empty outside 0..10.
QString qcMethodName(int method);
// Suffix of the method's report keys ("MetaV2ExLight" ... "CUSTOM"); empty outside 0..10.
QString qcMethodReportKey(int method);

// The per-patch rule of the methods (true: within tolerance). Methods 6, 7, 8
// and 10 judge a neutral patch by |delta-L|, |chroma1| and |delta-E|; 0 to 5
// and 9 by |delta-L| and |chroma2|; a colour patch fails above the max
// delta-E; methods beyond 10 never fail a patch.
bool isPatchWithinTolerance(const QcThresholds& limits, int method, bool isNeutral, double deltaE, double deltaL,
                            double chroma1, double chroma2);

// The chart's mean delta-E against the overall limit (taken in single precision).
bool isMeanWithinOverallLimit(const QcThresholds& limits, double mean);

// Quality-control values are judged at one decimal, rounded half up.
double roundToTenth(double value);

// Pass and fail colours of a patch.
QColor qcPassColor();
QColor qcFailColor();
