#pragma once
// Shared parts of the framework-front and preferences tests: a desktop that
// records what it is asked and runs no dialog, a program folder of the test's
// own with its Resources, catalogues made by lrelease, panel screenshots, and
// a guard that puts back what the front changes process-wide.

#include "app/DesktopServicesIF.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace fronttest {

class RecordingDesktop : public DesktopServicesIF {
public:
    QList<QUrl> opened;
    struct Information {
        QWidget* parent;
        QString title;
        QString text;
    };
    QList<Information> informations;
    int dialogsRun = 0;
    // Sees each dialog the program would run modal, fully set up; its answer
    // is the dialog's result. The dialog is never shown modal.
    std::function<int(QDialog&)> onDialog;

    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    bool showInFileManager(const QString&) override { return true; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void showInformation(QWidget* parent, const QString& title, const QString& text) override
    {
        informations << Information{parent, title, text};
    }
    int runDialog(QDialog& dialog) override
    {
        ++dialogsRun;
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }
    QDateTime currentDateTime() const override { return QDateTime(QDate(2024, 5, 17), QTime(12, 0)); }
};

// A program folder of the test's own: <root>/Resources holds what the test puts there.
class ProgramFolder {
public:
    ProgramFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString resources() const { return m_dir.path() + QStringLiteral("/Resources"); }
    // Writes `content` to <root>/<relative>, creating folders.
    void write(const QString& relative, const QByteArray& content) const;
    // A style file "<applicationstyle>" holding `elements` (raw XML) at <root>/<relative>.
    void writeStyle(const QString& relative, const QString& elements) const;
    // Copies the program's shipped Resources (style file and pictures) in.
    bool copyShippedResources() const;

private:
    QTemporaryDir m_dir;
};

// Builds a catalogue at `qmPath` translating `source` to `translation` in
// `context`, with lrelease; false (and a message) when that fails.
bool makeCatalogue(const QString& lrelease, const QString& qmPath, const char* context, const QString& source,
                   const QString& translation, QString* message);

// Shows `widget` offscreen, grabs it and keeps the picture as <name>.png in
// the folder named by OMBREL_KEEP_PANEL_PNG_DIR (else the temporary folder).
QImage grabPanel(QWidget& widget, const QString& name);
// Number of distinct colours in `image` (a blank grab has one).
int colourCount(const QImage& image);

// Puts back what the front and the settings change process-wide: the
// application's names, the default locale, the settings file and the front.
class ProcessStateGuard {
public:
    ProcessStateGuard();
    ~ProcessStateGuard();
    // The settings file of the program's store.
    static QString settingsFile();
    // Forgets the store and its file.
    static void clearSettings();

private:
    QString m_application, m_organisation, m_domain;
    QLocale m_locale;
};

} // namespace fronttest
