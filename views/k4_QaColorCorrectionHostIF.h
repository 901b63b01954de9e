#pragma once
// What the profile rebuild asks of its surroundings when it matches an ICC
// profile's lightness to a generic camera profile: where the generic profiles
// lie, the remembered choice of the user, and the two questions (a yes/no
// question and a file choice). The program's host shows dialogs and keeps the
// setting; tests give a fake that answers from a script.

#include <QString>

class k4_QaColorCorrectionHostIF {
public:
    virtual ~k4_QaColorCorrectionHostIF() = default;
    // The folder holding the "DSLR" and "DB" folders of generic profiles;
    // empty when the system has none.
    virtual QString genericProfilesFolder() const = 0;
    // The setting C1_GenericProfilePath.
    virtual QString genericProfilePath() const = 0;
    virtual void setGenericProfilePath(const QString& path) = 0;
    // A question with the buttons Yes and No and no default; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // A file chosen to open; empty when the user cancels.
    virtual QString chooseFileToOpen(const QString& caption, const QString& folder, const QString& filter) = 0;
};
