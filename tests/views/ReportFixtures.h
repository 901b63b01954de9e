#pragma once
// Statistics of a small report: three rows (a passed colour patch, a neutral
// patch with gain modulation, a failed colour patch), one shot, method 8.

#include "views/QcStatistics.h"

#include <QColor>

inline QcPatchRow reportRow(int index, const QString& name, const LabTriple& device, const LabTriple& reference,
                            const LabTriple& measured, double deltaE, bool passed)
{
    QcPatchRow r;
    r.index = index;
    r.name = name;
    r.deviceValues = device;
    r.referenceLab = reference;
    r.measuredLab = measured;
    r.referenceRgb = {device[0], device[1], device[2]};
    r.measuredRgb = {device[0] * 0.98, device[1], device[2] * 1.01};
    r.deltaE = deltaE;
    r.deltaL = measured[0] - reference[0];
    r.deltaA = measured[1] - reference[1];
    r.deltaB = measured[2] - reference[2];
    r.deltaC = 0.25 * deltaE;
    r.deltaH = -0.125 * deltaE;
    r.deltaAB = 0.5 * deltaE;
    r.passed = passed;
    r.toleranceColor = passed ? QColor(0, 240, 0) : QColor(255, 0, 0);
    return r;
}

inline QcStatistics threeRowStatistics()
{
    QcStatistics s(2);
    s.profileName = QStringLiteral("Studio camera D50");
    s.profileType = QStringLiteral("ICC");
    s.cameraName = QStringLiteral("Phase Eleven IQ4");
    s.targetFiles = QStringList{QStringLiteral("chart_0001.tif")};
    ExifInfo e;
    e.exposureTimeNum = 1;
    e.exposureTimeDen = 125;
    e.fNumberNum = 56;
    e.fNumberDen = 10;
    e.isoSpeed = 100;
    e.focalLengthNum = 120;
    e.focalLengthDen = 1;
    s.exposures = {e};
    s.patches << reportRow(1, QStringLiteral("A1"), {0.45, 0.31, 0.25}, {52, 40, 25}, {52.3, 40.4, 24.8}, 0.42, true);
    QcPatchRow neutral = reportRow(2, QStringLiteral("B4"), {0.6, 0.6, 0.6}, {60, 0, 0}, {60.5, 0.2, -0.1}, 0.55, true);
    neutral.isNeutral = true;
    neutral.hasGainMod = true;
    neutral.gainMod = 97.35;
    neutral.gainModPartner = QStringLiteral("B1");
    s.patches << neutral;
    s.patches << reportRow(3, QStringLiteral("C2"), {0.1, 0.5, 0.2}, {45, -40, 30}, {49, -30, 33}, 11.876, false);
    for (const QcPatchRow& r : s.patches)
        s.allSummary.accumulate(r.deltaE);
    s.uniformitySummary.accumulate(0.42);
    s.finishSummaries();
    s.qcPassed = false;
    s.qcShown = true;
    s.qcMethod = 8;
    return s;
}
