#include "frontend/ombrelStartup.h"

#include "app/DesktopServicesIF.h"
#include "app/k4_Application.h"
#include "frontend/ombrelLogFile.h"
#include "frontend/ombrelQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

const char* const kLogFileName = "Tessaro_ombrel6.log";

QString logFolderPath()
{
    return k4_Application::getCommonDataPath();
}

bool startLogFile(const QString& folder, DesktopServicesIF& desktop)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("ombrel 6"),
                        QCoreApplication::translate("main",
                                                    "Error, folder could not be created, please correct permissions!"),
                        QMessageBox::NoButton);
        box.addButton(folder, QMessageBox::AcceptRole);
        desktop.runDialog(box);
        return false;
    }
    if (isLogFileOpen())
        return true;
    if (!openLogFile(folder + QLatin1Char('/') + QLatin1String(kLogFileName)))
        return false;
    appendToLogFile(QStringLiteral("Welcome to Tessaro ombrel 6!\n\n"));
    return true;
}

JobsMigration JobsMigration::standard()
{
    JobsMigration paths;
    const QString common = k4_Application::getCommonDataPath();
    if (common.isEmpty())
        return paths;
    paths.source = common + QStringLiteral("/Public/Tessaro Jobs/Jobs ombrel 6/Jobs");
    paths.target = k4_Application::getJobsPath();
    paths.copied = paths.source + QStringLiteral(" copied");
    return paths;
}

// A copy that fails part way still renames the old folder, as the older
// program did; nothing is deleted from it, so nothing is lost.
void migrateJobsFolder(const JobsMigration& paths)
{
    if (paths.source.isEmpty() || !QFileInfo(paths.source).isDir())
        return;
    ombrelQt::copyFolder(paths.source, paths.target);
    QDir().rename(paths.source, paths.copied);
}

void ControllerPreferencesListener::catchDeltaEThresholdsChanged()
{
    m_controller.catchDeltaEThresholdsChanged();
}

void ControllerPreferencesListener::catchPickerValuesChanged()
{
    m_controller.catchPickerValuesChanged();
}
