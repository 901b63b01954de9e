#include "views/ChartItemHost.h"

#include "views/CppImageWidget.h"
#include "views/CppZoomedArea.h"

#include <QtQml>

namespace {
ombrelQtChartHostIF* g_host = nullptr;
}

void setChartItemHost(ombrelQtChartHostIF* host)
{
    g_host = host;
}

ombrelQtChartHostIF* chartItemHost()
{
    return g_host;
}

void registerChartViewQmlTypes()
{
    static const bool registered = [] {
        qmlRegisterType<CppImageWidget>("CppImage", 1, 0, "CppImageWidget");
        qmlRegisterType<CppZoomedArea>("CppZoomedArea", 1, 0, "CppZoomedArea");
        return true;
    }();
    (void)registered;
}
