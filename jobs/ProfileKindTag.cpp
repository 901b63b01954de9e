#include "jobs/ProfileKindTag.h"

#include "jobs/k4_JobIF.h"

QString profileKindTag(const k4_JobIF& job)
{
    const bool raw = job.allShotsRaw();
    const bool c1 = job.isC1InsteadOfDCP();
    const bool dcpData = job.isChartDcpData();
    if (job.allShotsHaveTransferFunction() || (raw && c1 && !dcpData))
        return QStringLiteral("C1");
    if ((raw && !c1) || dcpData)
        return QStringLiteral("DCP");
    return QStringLiteral("ICC");
}
