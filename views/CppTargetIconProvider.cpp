#include "views/CppTargetIconProvider.h"

#include "jobs/k4_Job.h"
#include "views/ChartViewResources.h"
#include "views/TargetIconAddress.h"
#include "views/ombrelQtChartHostIF.h"

CppTargetIconProvider::CppTargetIconProvider(ombrelQtChartHostIF* host)
    : QQuickImageProvider(QQuickImageProvider::Pixmap), host_(host)
{
    // The picture for ids that name no target lives in the views' own resource.
    initChartViewResources();
}

QPixmap CppTargetIconProvider::requestPixmap(const QString& id, QSize* size, const QSize& /*requestedSize*/)
{
    if (size)
        *size = QSize(100, 50);
    const TargetIconId parsed = parseTargetIconId(id);
    k4_Job* job = parsed.jobName.isEmpty() || !host_ ? nullptr : host_->findJobByName(parsed.jobName);
    const QPixmap pixmap = job ? job->targetPixmap(parsed.targetIndex) : QPixmap(QString::fromLatin1(kWrongImage));
    if (size)
        *size = pixmap.size();
    return pixmap;
}
