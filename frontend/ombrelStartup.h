#pragma once
// The steps of the program's start-up that need more than a call: the log
// file with its message when its folder cannot be made, the move of the jobs
// of an older installation, and the controller as the preferences dialog's
// listener. `main` runs them in order; tests run them over temporary folders.

#include "app/k4_PreferencesListenerIF.h"

#include <QString>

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
