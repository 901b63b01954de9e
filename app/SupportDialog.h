#pragma once
// The Support panel: how to reach support, with a mail link whose subject and
// body carry the product, version, profiler version and operating system.

#include <QDialog>

#include <memory>

class Ui_SupportDialog;
class tSROFramework;

class SupportDialog : public QDialog {
    Q_OBJECT
public:
    // The window icon and background come from the program folder `appDir`.
    SupportDialog(QWidget* parent, const QString& appDir);
    ~SupportDialog() override;

    // Fills the text from the framework's style values and its profiler
    // version, and keeps the framework to open the mail link with.
    void setupSupportText(tSROFramework* framework);

    // The mail link of the text (percent-encoded).
    QString mailLink() const { return m_mailLink; }

public slots:
    // Opens `link` with the desktop's handler (the mail program for the mail link).
    void linkClicked(const QString& link);

private:
    std::unique_ptr<Ui_SupportDialog> m_ui;
    tSROFramework* m_framework = nullptr;
    QString m_mailLink;
};
