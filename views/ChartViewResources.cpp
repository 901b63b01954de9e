#include "views/ChartViewResources.h"

#include <QtGlobal>

#include <mutex>

void initChartViewResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(ChartViews); });
}
