#include "views/k4_QaColorCorrectionHost.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

namespace {

const char* const kGenericProfileKey = "C1_GenericProfilePath";

// The settings store of the program, whatever names the application object
// carries at the moment.
QSettings programSettings()
{
    return QSettings(QStringLiteral("Tessaro"), QStringLiteral("ombrel6"));
}

} // namespace

QString k4_QaColorCorrectionHost::genericProfilePath() const
{
    return programSettings().value(QLatin1String(kGenericProfileKey)).toString();
}

void k4_QaColorCorrectionHost::setGenericProfilePath(const QString& path)
{
    programSettings().setValue(QLatin1String(kGenericProfileKey), path);
}

bool k4_QaColorCorrectionHost::askYesNo(const QString& title, const QString& text)
{
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes;
}

QString k4_QaColorCorrectionHost::chooseFileToOpen(const QString& caption, const QString& folder,
                                                   const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
}
