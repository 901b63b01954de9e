#include "views/k4_ReportWriting.h"

#include "views/k4_Report.h"

#include <QCoreApplication>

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
                                   const std::function<QcStatistics()>& gridStatistics)
{
    QcStatistics merged(deltaEType);
    for (int i = 0; i < targetCount; ++i)
        if (selectTarget(i))
            merged.add(gridStatistics());
    if (rememberedIndex >= 0 && rememberedIndex < targetCount)
        selectTarget(rememberedIndex);
    merged.finishSummaries();
    return merged;
}

bool writeAndShowReport(const k4_Report& report, const QString& chosenPath, DesktopServicesIF& desktop)
{
    if (!report.write(chosenPath))
        return false;
    // The file that was written, which a chosen ".pdf" name is not.
    const QString written = k4_Report::reportPath(chosenPath);
    desktop.showInFileManager(written);
    desktop.openUrl(QUrl::fromLocalFile(written));
    return true;
}
