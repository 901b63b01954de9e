#pragma once
// What the job lists show of a job's current chart.

#include <QString>

struct JobTargetSummary {
    QString vendor;
    QString targetName;
    int patches = 0;
    int columns = 0;
    int rows = 0;
    bool spectral = false; // the chart's reference data is spectral
};
