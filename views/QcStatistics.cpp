#include "views/QcStatistics.h"

#include <cmath>

void DeltaESummary::accumulate(double deltaE)
{
    sum += deltaE;
    sumOfSquares += deltaE * deltaE;
    if (count == 0 || deltaE > peak)
        peak = deltaE;
    ++count;
}

void DeltaESummary::finish()
{
    if (count < 1) {
        mean = 0;
        stdDev = 0;
        return;
    }
    mean = sum / count;
    // Rounding can leave a variance of equal values a hair below zero.
    const double variance = sumOfSquares / count - mean * mean;
    stdDev = variance > 0 ? std::sqrt(variance) : 0;
}

void DeltaESummary::merge(const DeltaESummary& other)
{
    if (other.count <= 0)
        return;
    sum += other.sum;
    sumOfSquares += other.sumOfSquares;
    if (count == 0 || peak < other.peak)
        peak = other.peak;
    count += other.count;
}

QcStatistics::QcStatistics(int32_t type)
{
    reset(type);
}

void QcStatistics::reset(int32_t type)
{
    profileName.clear();
    profileType.clear();
    cameraName.clear();
    targetFiles.clear();
    exposures.clear();
    patches.clear();
    deltaEType = type;
    allSummary = DeltaESummary();
    reflectionSummary = DeltaESummary();
    uniformitySummary = DeltaESummary();
    qcPassed = true;
    qcShown = true;
}

void QcStatistics::add(const QcStatistics& other)
{
    if (profileName.isEmpty())
        profileName = other.profileName;
    if (profileType.isEmpty())
        profileType = other.profileType;
    if (cameraName.isEmpty())
        cameraName = other.cameraName;
    if (targetFiles.isEmpty())
        targetFiles = other.targetFiles;
    if (exposures.isEmpty())
        exposures = other.exposures;
    patches += other.patches;
    allSummary.merge(other.allSummary);
    reflectionSummary.merge(other.reflectionSummary);
    uniformitySummary.merge(other.uniformitySummary);
    qcPassed = qcPassed && other.qcPassed;
    qcShown = qcShown && other.qcShown;
    qcMethod = other.qcMethod;
}

void QcStatistics::finishSummaries()
{
    allSummary.finish();
    reflectionSummary.finish();
    uniformitySummary.finish();
}
