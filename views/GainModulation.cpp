#include "views/GainModulation.h"

#include <algorithm>

QVector<GainModPair> buildGainModPairs(const QVector<NeutralPatchLightness>& neutralsInWalkOrder)
{
    QVector<NeutralPatchLightness> sorted;
    sorted.reserve(neutralsInWalkOrder.size());
    for (const NeutralPatchLightness& n : neutralsInWalkOrder) {
        const auto at = std::find_if(sorted.begin(), sorted.end(),
                                     [&](const NeutralPatchLightness& e) { return e.referenceL > n.referenceL; });
        sorted.insert(at, n);
    }
    QVector<GainModPair> pairs;
    for (int i = 0; i < sorted.size(); ++i) {
        for (int j = i + 1; j < sorted.size(); ++j) {
            if (sorted[j].referenceL - sorted[i].referenceL >= 10) {
                GainModPair pair;
                pair.name1 = sorted[i].name;
                pair.referenceL1 = float(sorted[i].referenceL);
                pair.name2 = sorted[j].name;
                pair.referenceL2 = float(sorted[j].referenceL);
                pairs.append(pair);
                sorted.remove(j);
                break;
            }
        }
    }
    return pairs;
}

GainModPair* recordGainModMeasurement(QVector<GainModPair>& pairs, const QString& name, double measuredL,
                                      const QcThresholds& limits)
{
    for (GainModPair& pair : pairs) {
        if (name == pair.name1)
            pair.measuredL1 = float(measuredL);
        else if (name == pair.name2)
            pair.measuredL2 = float(measuredL);
        else
            continue;
        if (!(pair.measuredL1 > 0 && pair.measuredL2 > 0))
            return nullptr;
        // The reference step is at least 10, so the division is safe.
        pair.gain = (pair.measuredL1 - pair.measuredL2) * 100 / (pair.referenceL1 - pair.referenceL2);
        const bool highlight = pair.measuredL1 >= 85 && pair.measuredL2 >= 85;
        const double lo = highlight ? limits.highlightGainLo : limits.gainLo;
        const double hi = highlight ? limits.highlightGainHi : limits.gainHi;
        pair.passed = lo <= pair.gain && pair.gain <= hi;
        pair.computed = true;
        return &pair;
    }
    return nullptr;
}

bool allGainModPairsPassed(const QVector<GainModPair>& pairs)
{
    return std::all_of(pairs.begin(), pairs.end(), [](const GainModPair& p) { return p.passed; });
}
