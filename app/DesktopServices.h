#pragma once
// The desktop services of a Linux desktop: Qt's URL handlers, the file
// manager through the freedesktop FileManager1 interface on the session bus
// (else the folder opened by xdg-open), Qt's file dialog and message box.

#include "app/DesktopServicesIF.h"

class DesktopServices : public DesktopServicesIF {
public:
    bool openUrl(const QUrl& url) override;
    bool showInFileManager(const QString& path) override;
    QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) override;
    void showInformation(QWidget* parent, const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    QDateTime currentDateTime() const override;
};
