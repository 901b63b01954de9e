#pragma once
// The program's own answers for the profile rebuild: the program's settings
// store and modal dialogs without a parent window. No folder of generic
// camera profiles is installed on this system, so the rebuild asks the user
// (once per profile) or uses the profile chosen before.

#include "views/k4_QaColorCorrectionHostIF.h"

class k4_QaColorCorrectionHost : public k4_QaColorCorrectionHostIF {
public:
    QString genericProfilesFolder() const override { return QString(); }
    QString genericProfilePath() const override;
    void setGenericProfilePath(const QString& path) override;
    bool askYesNo(const QString& title, const QString& text) override;
    QString chooseFileToOpen(const QString& caption, const QString& folder, const QString& filter) override;
};
