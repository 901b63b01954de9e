/*
 * Prepares the folders the program works with: it opens the log, moves an older installation's
 * jobs and installs the shipped templates. The standard() functions only work out paths, and the
 * functions that touch the disk take those paths as arguments, so they run on any folders given.
 * An empty source path means there is nothing to do. Both copying steps go through
 * ombrelQt::copyFolder. The listener at the end passes preference changes straight on to its
 * controller.
 */
#include "frontend/ombrelStartup.h"

#include "app/DesktopServicesIF.h"
#include "app/k4_Application.h"
#include "frontend/ombrelLogFile.h"
#include "frontend/ombrelQt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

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
        // The folder's path serves as the label of the only button, which is how the user learns
        // which folder failed.
        box.addButton(folder, QMessageBox::AcceptRole);
        desktop.runDialog(box);
        return false;
    }
    // A log that is already open is kept, whatever folder is passed, so a second call neither
    // reopens it nor repeats the greeting.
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
    // Without this return the source would become a path starting at the file system's root. With
    // all paths empty, migrateJobsFolder does nothing.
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
    // The rename below takes the source away, so once it has succeeded later calls stop here.
    if (paths.source.isEmpty() || !QFileInfo(paths.source).isDir())
        return;
    ombrelQt::copyFolder(paths.source, paths.target);
    QDir().rename(paths.source, paths.copied);
}

ShippedTemplates ShippedTemplates::standard()
{
    ShippedTemplates paths;
    // applicationDirPath needs an application object; without one the source stays empty and
    // installShippedTemplates returns false.
    if (QCoreApplication::instance())
        paths.source = QCoreApplication::applicationDirPath() + QStringLiteral("/Templates");
    paths.target = k4_Application::getTemplatesPath();
    // Debian's argyll-ref; the chart definition names it by its file name.
    paths.references << QStringLiteral("/usr/share/color/argyll/ref/ColorChecker.cie");
    return paths;
}

bool installShippedTemplates(const ShippedTemplates& paths)
{
    if (paths.source.isEmpty() || paths.target.isEmpty() || !QFileInfo(paths.source).isDir())
        return false;
    // A link of that name counts as the user's folder, even when it leads nowhere.
    const QFileInfo target(paths.target);
    if (target.exists() || target.isSymLink())
        return false;
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent))
        return false;

    // The tree is gathered beside its final place so that the closing rename stays within one
    // parent folder, and no half-filled folder ever appears under the target's name. Each early
    // return below lets the destructor delete what was gathered.
    QTemporaryDir gathered(parent + QStringLiteral("/.Templates-XXXXXX"));
    if (!gathered.isValid() || !ombrelQt::copyFolder(paths.source, gathered.path())) {
        qDebug().noquote() << "installShippedTemplates: could not copy" << paths.source << "below" << parent;
        return false;
    }
    const QString references = gathered.path() + QStringLiteral("/References");
    if (!QDir().mkpath(references))
        return false;
    for (const QString& file : paths.references) {
        const QFileInfo reference(file);
        // A reference that is not installed on this machine is skipped, but one that cannot be
        // copied abandons the whole installation. QFile::copy does not overwrite, so the shipped
        // References folder must not already hold a file of that name.
        if (reference.isFile() && !QFile::copy(file, references + QLatin1Char('/') + reference.fileName())) {
            qDebug().noquote() << "installShippedTemplates: could not copy" << file;
            return false;
        }
    }
    // The rename never replaces a folder that appeared meanwhile.
    if (!QDir().rename(gathered.path(), paths.target))
        return false;
    // The gathered folder now lives under the target's name, so nothing is left at the temporary
    // path to clean up.
    gathered.setAutoRemove(false);
    return true;
}

void ControllerPreferencesListener::catchDeltaEThresholdsChanged()
{
    m_controller.catchDeltaEThresholdsChanged();
}

void ControllerPreferencesListener::catchPickerValuesChanged()
{
    m_controller.catchPickerValuesChanged();
}
