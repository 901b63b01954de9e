// Where the pages' file dialogs start and what they offer. The program's
// current folder is the executable's, so a dialog left to itself would open
// in the build tree or the installation: each gets a folder that exists.

#include "frontend/ombrelQt.h"

#include "app/DialogStartFolder.h"
#include "app/k4_Settings.h"
#include "jobs/ImageFileLoader.h"

#include <QFileInfo>
#include <QUrl>

// The setting holds the shot's folder; a file's path (as older settings
// held) stands for its folder.
QString ombrelQt::shotDialogFolder()
{
    const QFileInfo last(k4_Settings::instance()->getLastImagePath());
    const QString folder = last.isAbsolute() && last.isFile() ? last.absolutePath() : last.filePath();
    return QUrl::fromLocalFile(dialogStartFolder(folder)).toString();
}

QString ombrelQt::referenceDialogFolder(const QString& folder)
{
    return QUrl::fromLocalFile(dialogStartFolder(folder.isEmpty() ? m_referenceFolder : folder)).toString();
}

QStringList ombrelQt::shotNameFilters()
{
    QStringList patterns;
    for (const QString& suffix : shotFileSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return {tr("Pictures and camera raw files (%1)").arg(patterns.join(QLatin1Char(' '))), tr("All files (*)")};
}
