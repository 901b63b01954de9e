#pragma once
// The steps of the program's start-up that need more than a call: the log
// file with its message when its folder cannot be made, the move of the jobs
// of an older installation, the chart definitions of a new installation, and
// the controller as the preferences dialog's listener. `main` runs them in
// order; tests run them over temporary folders.

#include "app/k4_PreferencesListenerIF.h"

#include <QString>
#include <QStringList>

class DesktopServicesIF;
class ombrelQt;

// The log file's name inside its folder.
extern const char* const kLogFileName;

// The folder of the program's log file: the machine-wide data folder
// (<GenericDataLocation>/Tessaro); "" when the desktop has no data location.
QString logFolderPath();

// Makes the log folder with its parents. When it cannot be made, shows an
// information box titled "ombrel 6" whose one button names the folder, and
// goes on without log file. Otherwise opens the log file (unless one is open
// already) and writes the welcome line followed by an empty line. True when
// the log file is open afterwards.
bool startLogFile(const QString& folder, DesktopServicesIF& desktop);

// Where the jobs of an older installation lie, where they go, and the name
// their folder takes once copied.
struct JobsMigration {
    QString source;
    QString target;
    QString copied;

    // The public documents' jobs folder into the machine-wide jobs folder.
    static JobsMigration standard();
};

// Copies the old jobs into the jobs folder (equal files untouched), then
// renames the old folder, so the move happens once. Without an old folder
// nothing happens.
void migrateJobsFolder(const JobsMigration& paths);

// What a new installation puts into the user's Templates folder: the
// program's own content (chart definitions and their pictures, installed
// beside the program) and reference files that other packages install.
struct ShippedTemplates {
    QString source;         // the installation's Templates folder
    QString target;         // the user's Templates folder
    QStringList references; // files copied into <target>/References when present

    // "Templates" beside the program into the product data's Templates
    // folder, with Argyll's reference of the ColorChecker 24.
    static ShippedTemplates standard();
};

// The first start: when the Templates folder does not exist yet, puts the
// installation's content and the references present in place. The content
// is gathered in a folder of its own beside it and renamed into place once
// whole, so a start that fails part way leaves no half folder and the next
// start tries again. A Templates folder that exists is never written to,
// however little it holds. True when the content was put in place.
bool installShippedTemplates(const ShippedTemplates& paths);

// The controller hears the preferences dialog's changes of the limits and of
// the picker values.
class ControllerPreferencesListener : public k4_PreferencesListenerIF {
public:
    explicit ControllerPreferencesListener(ombrelQt& controller) : m_controller(controller) {}
    void catchDeltaEThresholdsChanged() override;
    void catchPickerValuesChanged() override;

private:
    ombrelQt& m_controller;
};
