#include "app/QcThresholds.h"

namespace {

// The value in a cell that a method keeps; never read.
constexpr double kKept = 0.0;

// Limits in the order of QcThresholds.
constexpr QcMethodThresholds kTable[] = {
    {qcMetamorfozeV2ExtraLight,    {15.0, 5.0, 2.0, 3.0, kKept, 80.0, 108.0, 10.0, 200.0}, false},
    {qcMetamorfozeV2Light,         {15.0, 5.0, 2.0, 3.0, kKept, 80.0, 108.0, 60.0, 140.0}, false},
    {qcMetamorfozeV2Full,          {10.0, 4.0, 2.0, 3.0, kKept, 80.0, 108.0, 70.0, 130.0}, false},
    {qcIsoLevelA,                  {10.0, 4.0, 2.0, 2.0, kKept, 80.0, 108.0, 70.0, 130.0}, false},
    {qcIsoLevelB,                  {15.0, 5.0, 3.0, 3.0, kKept, 80.0, 108.0, 60.0, 140.0}, false},
    {qcIsoLevelC,                  {15.0, 5.0, 4.0, 5.0, kKept, 80.0, 108.0, 30.0, 160.0}, false},
    {qcMetamorfozeExtraLight,      {18.0, 5.0, 2.0, 3.0, 2.83,  80.0, 108.0, 10.0, 200.0}, true},
    {qcMetamorfozeLight,           {18.0, 5.0, 2.0, 3.0, 2.83,  80.0, 108.0, 60.0, 140.0}, true},
    {qcMetamorfozeFull,            {10.0, 5.0, 2.0, 3.0, 2.83,  80.0, 108.0, 70.0, 130.0}, true},
    {qcFadgi,                      {10.0, 4.0, 2.0, 3.0, kKept, 80.0, 108.0, 70.0, 130.0}, false},
};

} // namespace

const QcMethodThresholds* findQcMethodThresholds(int method)
{
    for (const QcMethodThresholds& row : kTable) {
        if (row.method == method)
            return &row;
    }
    return nullptr;
}

QcThresholds qcThresholdsAfterMethod(const QcThresholds& before, int method)
{
    const QcMethodThresholds* row = findQcMethodThresholds(method);
    if (!row)
        return before;
    QcThresholds after = row->limits;
    if (!row->setsNeutralDeltaE)
        after.neutralDeltaE = before.neutralDeltaE;
    return after;
}
