#pragma once
// The desktop's services as the program uses them: links and files opened by
// their handlers, a file shown in the file manager, the save dialog, message
// boxes, the program's own modal dialogs and the clock. One interface, so
// tests put a fake in its place that records the calls and never opens a
// window. Paths and URLs travel as arguments, never through a shell.

#include <QDateTime>
#include <QString>
#include <QUrl>

class QDialog;
class QWidget;

class DesktopServicesIF {
public:
    virtual ~DesktopServicesIF() = default;

    // Opens the URL with the desktop's handler (browser, mail, viewer); false when none took it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Shows the file in the file manager, selected where the file manager can.
    virtual bool showInFileManager(const QString& path) = 0;
    // The save dialog; an empty text when the user cancelled.
    virtual QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) = 0;
    // An information message with one OK button, modal over `parent`.
    virtual void showInformation(QWidget* parent, const QString& title, const QString& text) = 0;
    // Runs one of the program's dialogs modal; returns when it closes, with its
    // result (QDialog::Accepted or QDialog::Rejected).
    virtual int runDialog(QDialog& dialog) = 0;
    virtual QDateTime currentDateTime() const = 0;
};
