#include "views/k4_QaColorCorrectionHost.h"

#include "app/k4_Settings.h"

#include <QFileDialog>
#include <QMessageBox>

QString k4_QaColorCorrectionHost::genericProfilePath() const
{
    return k4_Settings::instance()->getC1GenericProfilePath();
}

void k4_QaColorCorrectionHost::setGenericProfilePath(const QString& path)
{
    k4_Settings::instance()->setC1GenericProfilePath(path);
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
