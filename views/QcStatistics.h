#pragma once
// The result of the quality control of a chart shot: one row per evaluated
// patch, running delta-E summaries of all patches and of the reflection
// (black) and uniformity (white) patches, the verdict, and the shot's
// descriptive data. Plain values, copied by value, used on the GUI thread.

#include "jobs/ExifInfo.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

using LabTriple = std::array<double, 3>;

struct QcPatchRow {
    int32_t index = 0; // 1-based among the evaluated patches of the shot
    QString name;
    LabTriple deviceValues{}; // channels 0..2 on 0..1
    LabTriple measuredLab{};
    LabTriple measuredRgb{};  // measuredLab in the view's default RGB, 0..1
    LabTriple referenceLab{};
    LabTriple referenceRgb{}; // referenceLab in the view's default RGB, 0..1
    double deltaE = 0;
    QColor toleranceColor;
    double deltaL = 0;
    double deltaA = 0;
    double deltaB = 0;
    double deltaC = 0;
    double deltaH = 0;
    double deltaAB = 0; // difference with the lightness difference taken out
    bool isNeutral = false;
    bool hasGainMod = false;
    QString gainModPartner;
    double gainMod = 0; // percent
    bool passed = false;
    // The chart (and its shot) the patch belongs to, in a report of several
    // charts; empty when not named.
    QString chart;
};

struct DeltaESummary {
    double sum = 0;
    double sumOfSquares = 0;
    double mean = 0;
    double peak = 0;
    double stdDev = 0;
    int32_t count = 0;

    void accumulate(double deltaE);
    // Mean and population standard deviation; 0 and 0 without values.
    void finish();
    // Sums, count and peak of another summary (mean and deviation wait for finish).
    void merge(const DeltaESummary& other);
};

struct QcStatistics {
    QString profileName;
    QString profileType; // "ICC", "DCP" or the job's profile kind
    int32_t deltaEType = 0;
    QString cameraName;
    QStringList targetFiles;
    QList<ExifInfo> exposures;
    QList<QcPatchRow> patches;
    DeltaESummary allSummary;
    DeltaESummary reflectionSummary; // patches of kind 4 (black)
    DeltaESummary uniformitySummary; // patches of kind 3 (white)
    bool qcPassed = true;
    bool qcShown = true;
    // -1 until a statistics build or a merge sets a method: no verdict is printed for it.
    int32_t qcMethod = -1;

    explicit QcStatistics(int32_t deltaEType = 0);

    // Empties texts, lists and summaries, keeps the method, passes and shows.
    void reset(int32_t deltaEType);
    // Merges another shot's record; the caller finishes the summaries after the last merge.
    void add(const QcStatistics& other);
    void finishSummaries();
};
