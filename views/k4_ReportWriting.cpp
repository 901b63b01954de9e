#include "views/k4_ReportWriting.h"

#include "views/k4_Report.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

QString reportDefaultName(const QString& gridProfileName, const QString& jobProfileName)
{
    QString name = gridProfileName;
    if (name.endsWith(QChar(0)))
        name.chop(1);
    return name.isEmpty() ? jobProfileName : name;
}

// The save dialogs of Linux desktops do not add the filter's suffix, so a
// name kept as proposed (a camera's name, itself often with dots in it) would
// be written without one, and no browser would be chosen to open it.
QString askReportPath(DesktopServicesIF& desktop, const QString& desktopFolder, const QString& defaultName)
{
    const QString chosen = desktop.saveFileName(QCoreApplication::translate("k4_Report", "PDF Report File Name"),
                                                desktopFolder + QLatin1Char('/') + defaultName,
                                                QCoreApplication::translate("k4_Report", "HTML Documents (*.html)"));
    for (const char* suffix : {".html", ".htm", ".pdf"})
        if (chosen.isEmpty() || chosen.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return chosen;
    return chosen + QStringLiteral(".html");
}

QcStatistics mergeTargetStatistics(int32_t deltaEType, int targetCount, int rememberedIndex,
                                   const std::function<bool(int index)>& selectTarget,
                                   const std::function<QcStatistics()>& gridStatistics,
                                   const std::function<QString(int index)>& chartName)
{
    QcStatistics merged(deltaEType);
    for (int i = 0; i < targetCount; ++i) {
        if (!selectTarget(i))
            continue;
        QcStatistics shown = gridStatistics();
        if (chartName) {
            const QString name = chartName(i);
            for (QcPatchRow& row : shown.patches)
                row.chart = name;
        }
        merged.add(shown);
    }
    if (rememberedIndex >= 0 && rememberedIndex < targetCount)
        selectTarget(rememberedIndex);
    merged.finishSummaries();
    return merged;
}

QString reportWriteProblem(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("k4_Report", "you have no permission to write in its folder");
    case EROFS:
        return QCoreApplication::translate("k4_Report", "its folder is on a disk that cannot be written");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QCoreApplication::translate("k4_Report", "the disk has no room for it");
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("k4_Report", "its folder does not exist");
    case EISDIR:
        return QCoreApplication::translate("k4_Report", "a folder has that name");
    case EINVAL:
        return QCoreApplication::translate("k4_Report", "no file was named");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

bool writeAndShowReport(const k4_Report& report, const QString& chosenPath, DesktopServicesIF& desktop,
                        QString* problem)
{
    int errorNumber = 0;
    if (!report.write(chosenPath, &errorNumber)) {
        if (problem)
            *problem = reportWriteProblem(errorNumber);
        return false;
    }
    // The file that was written, which a chosen ".pdf" name is not.
    const QString written = k4_Report::reportPath(chosenPath);
    desktop.showInFileManager(written);
    desktop.openUrl(QUrl::fromLocalFile(written));
    return true;
}
