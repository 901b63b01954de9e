#pragma once
// The program as main starts it (the same parts: ombrelProgram), inside the
// test process, with desktop services that record what the program asks of
// the desktop and answer the save dialog with a chosen path. The test then works the window
// as a user does: it finds items by their object names, clicks them with
// the mouse, drops files on them, and takes a picture of every step.

#include "app/DesktopServicesIF.h"
#include "frontend/ombrelQt.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <functional>
#include <memory>

class QQuickItem;
class QQuickWindow;
class ombrelProgram;

namespace road {

class RecordingDesktop : public DesktopServicesIF {
public:
    QList<QUrl> openedUrls;
    QStringList shownFiles;
    QStringList informations; // "<title>|<text>"
    // What the save dialog answers (empty: the user cancels).
    QString savePath;
    QStringList saveCaptions;

    bool openUrl(const QUrl& url) override;
    bool showInFileManager(const QString& path) override;
    QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) override;
    void showInformation(QWidget* parent, const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts as main does; false when the window did not load.
    bool start();

    ombrelQt& controller();
    RecordingDesktop& desktop() { return desktop_; }
    QQuickWindow* window() const { return window_; }

    // The first item of that object name (visible or not), waiting up to
    // `ms` for it; null when none came.
    QQuickItem* find(const QString& name, int ms = 5000) const;
    QQuickItem* find(QQuickItem* below, const QString& name, int ms = 5000) const;
    // Waits until the condition holds, the event loop running; false after `ms`.
    static bool waitFor(const std::function<bool()>& condition, int ms = 10000);
    // A left click in the middle of the item (or at `at`, in its own
    // coordinates), after the pending layout and paint.
    bool click(QQuickItem* item);
    bool clickAt(QQuickItem* item, const QPointF& at);
    void hover(QQuickItem* item, const QPointF& at);
    // Types the text (ASCII) into the item that has the focus.
    void type(const QString& text);
    void pressKey(Qt::Key key);
    // Drags files over the item and drops them there, as a file manager does.
    bool drop(QQuickItem* item, const QStringList& paths);
    // Settles pending work (layout, paint, queued calls) for `ms`.
    static void settle(int ms = 100);

    // A picture of the window, saved as "<set>-<NN>-<name>.png" in the
    // road's picture folder; the picture.
    QImage picture(const QString& name);
    void setPictureSet(const QString& set) { pictureSet_ = set; }
    QString pictureFolder() const;

    // --- Steps every road begins with -----------------------------------------
    // From the welcome page (when it shows) to the front page.
    bool skipIntro();
    // The job editor's new job with the chart, up to the save alert with the
    // name typed.
    bool newJobUpToSave(const QString& chart, const QString& name);
    // The save alert's START PROFILING: the job is saved and the front page
    // shows it, settled (it selects the job once laid out, and that refresh
    // clears any message), ready for a shot.
    bool saveAndStartProfiling();

    // The alerts the pages show, as "<title>|<message>" of the controller's
    // currentJob keys (warning, critical, information), while set.
    QStringList alerts() const;
    // Confirms every alert shown, as the pages' OK buttons do.
    void confirmAlerts();

private:
    RecordingDesktop desktop_;
    std::unique_ptr<ombrelProgram> program_;
    QQuickWindow* window_ = nullptr;
    int pictures_ = 0;
    QString pictureSet_ = QStringLiteral("road");
};

} // namespace road
