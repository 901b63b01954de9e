#pragma once
// The desktop services of a Linux desktop: files and links opened by
// xdg-open (else Qt's URL handlers), the file manager through the
// freedesktop FileManager1 interface on the session bus (else the folder
// opened by xdg-open), Qt's file dialog and message box.
//
// xdg-open says whether it found a program for a file only by its exit
// code, and may wait while that program runs. So it runs beside the
// program, and when it ends with an error within kOpenerWatchMs the failure
// is reported then; one still running has handed the file on, and is left
// running (also when the program ends).

#include "app/DesktopServicesIF.h"

#include <functional>

class DesktopServices : public DesktopServicesIF {
public:
    static constexpr int kOpenerWatchMs = 15000;

    bool openUrl(const QUrl& url) override;
    bool showInFileManager(const QString& path) override;
    QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) override;
    void showInformation(QWidget* parent, const QString& title, const QString& text) override;
    void showError(QWidget* parent, const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    QDateTime currentDateTime() const override;

private:
    // Starts xdg-open with the one argument `target`; false when it did not
    // start (reported). A failure, then or later, is reported with the
    // message made of its reason.
    bool runOpener(const QString& program, const QString& target,
                   const std::function<QString(const QString& reason)>& message);
};
