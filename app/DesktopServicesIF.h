#pragma once
// The desktop's services as the program uses them: links and files opened by
// their handlers, a file shown in the file manager, the save dialog, message
// boxes, the program's own modal dialogs and the clock. One interface, so
// tests put a fake in its place that records the calls and never opens a
// window. Paths and URLs travel as arguments, never through a shell.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QDialog;
class QWidget;

class DesktopServicesIF {
public:
    // Tells the user that a file or link could not be opened or shown: a
    // title and a message that names the file's path (or the link).
    using FailureReport = std::function<void(const QString& title, const QString& message)>;

    virtual ~DesktopServicesIF() = default;

    // Opens the URL with the desktop's handler (browser, mail, viewer); false
    // when none took it. A handler that fails a moment later is reported too.
    virtual bool openUrl(const QUrl& url) = 0;
    // Shows the file in the file manager, selected where the file manager
    // can; false, and reported, when no file manager took it.
    virtual bool showInFileManager(const QString& path) = 0;
    // The save dialog; an empty text when the user cancelled.
    virtual QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) = 0;
    // An information message with one OK button, modal over `parent`.
    virtual void showInformation(QWidget* parent, const QString& title, const QString& text) = 0;
    // An error message (a refusal, a failure) with one OK button, modal over
    // `parent`, shown with the error icon.
    virtual void showError(QWidget* parent, const QString& title, const QString& text)
    {
        showInformation(parent, title, text);
    }
    // Runs one of the program's dialogs modal; returns when it closes, with its
    // result (QDialog::Accepted or QDialog::Rejected).
    virtual int runDialog(QDialog& dialog) = 0;
    virtual QDateTime currentDateTime() const = 0;

    // Where failures to open or show go (on the GUI thread); none: nowhere.
    void setFailureReport(FailureReport report) { m_failureReport = std::move(report); }
    const FailureReport& failureReport() const { return m_failureReport; }

protected:
    void reportFailure(const QString& title, const QString& message) const
    {
        if (m_failureReport)
            m_failureReport(title, message);
    }

private:
    FailureReport m_failureReport;
};
