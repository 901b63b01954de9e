#pragma once
// Gain modulation: pairs of neutral patches at least 10 L* apart in the
// reference, whose measured lightness step must keep a share of the
// reference step. The pairs are built anew for every evaluation pass and
// filled while the pass converts its patches.

#include "views/QualityControl.h"

#include <QString>
#include <QVector>

struct GainModPair {
    float measuredL1 = 0; // 0 until measured
    float referenceL1 = 0;
    float measuredL2 = 0;
    float referenceL2 = 0;
    QString name1; // the darker patch of the reference
    QString name2;
    float gain = 0; // percent
    bool passed = true;
    bool computed = false; // both patches measured, gain and verdict set
};

struct NeutralPatchLightness {
    QString name;
    double referenceL = 0;
};

// Pairs from the neutral patches in walk order (column by column): sorted by
// reference L* (equal values keep walk order), each entry takes the first
// later entry at least 10 L* lighter as its partner, which leaves the list.
QVector<GainModPair> buildGainModPairs(const QVector<NeutralPatchLightness>& neutralsInWalkOrder);

// Stores a converted patch's measured L* in the pair that names it. When both
// lightnesses are then positive, the gain and the pass are set by the
// highlight limits (both at least 85) or the gain limits. Returns the pair
// whose gain this measurement completed, else null.
GainModPair* recordGainModMeasurement(QVector<GainModPair>& pairs, const QString& name, double measuredL,
                                      const QcThresholds& limits);

// True when no pair failed.
bool allGainModPairsPassed(const QVector<GainModPair>& pairs);
