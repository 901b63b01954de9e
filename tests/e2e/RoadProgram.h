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
#include <QTranslator>

#include <functional>
#include <memory>

class QFileDialog;
class QQuickItem;
class QQuickWindow;
class ombrelProgram;

namespace road {

class RecordingDesktop : public DesktopServicesIF {
public:
    QList<QUrl> openedUrls;
    QStringList shownFiles;
    QStringList informations; // "<title>|<text>"
    QStringList errors;       // "<title>|<text>", shown with the error icon
    // What the save dialog answers (empty: the user cancels).
    QString savePath;
    QStringList saveCaptions;
    QStringList saveStartPaths;
    // With one, files and links are opened (and their failures reported)
    // by the desktop's own services as well as recorded.
    DesktopServicesIF* opener = nullptr;

    bool openUrl(const QUrl& url) override;
    bool showInFileManager(const QString& path) override;
    QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) override;
    void showInformation(QWidget* parent, const QString& title, const QString& text) override;
    void showError(QWidget* parent, const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};

// How long a step waits for what it needs before the test fails. An upper
// bound only: it costs nothing when the program is quick, and a loaded
// machine (the whole suite side by side on two cores) needs the room.
constexpr int kPatience = 30000;

// The file dialog (of Qt's widgets) that shows, or null.
QFileDialog* shownFileDialog();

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

    // The first visible item of that object name, waiting up to `ms` for one
    // to show; else a hidden one, or null when none came.
    QQuickItem* find(const QString& name, int ms = kPatience) const;
    QQuickItem* find(QQuickItem* below, const QString& name, int ms = kPatience) const;
    // Waits until the condition holds, the event loop running; false after `ms`.
    static bool waitFor(const std::function<bool()>& condition, int ms = kPatience);
    // Waits until the item shows where it will stay: visible, the layout of
    // its views and positioners done, and no longer moving (a page sliding
    // in, a carousel turning to its job); false when it did not. With
    // `gone`, it stops as soon as the item is hidden or deleted, and says so there.
    bool waitUntilPlaced(QQuickItem* item, int ms = kPatience, bool* gone = nullptr) const;
    // No list of the pages is still loading its document (an XmlListModel
    // makes its rows on a thread of its own, after each change of the
    // document the controller publishes).
    bool listsLoaded() const;
    // The named combo box below `scope` with its list opened by a click on
    // its box, or null; clicked once the lists have loaded their documents,
    // and looked for again when a view made its row anew before it took the
    // click.
    QQuickItem* openList(QQuickItem* scope, const QString& name);
    // An entry of a combo box's list, as a user picks it: its box clicked,
    // the list scrolled to the entry, then the entry; the second form opens
    // the list with openList.
    bool pick(QQuickItem* combo, int entry);
    bool pick(QQuickItem* scope, const QString& name, int entry);
    // Turns the mouse wheel over the list (a Flickable) that holds the item
    // until the item lies wholly inside it; false when it did not come in.
    bool scrollIntoView(QQuickItem* item);
    // A left click in the middle of the item (or at `at`, in its own
    // coordinates), once it is placed.
    bool click(QQuickItem* item);
    bool clickAt(QQuickItem* item, const QPointF& at);
    // A click on the named item below `scope` (at the fractions `x` and `y`
    // of its width and height, the mouse showing it first), once the lists
    // have loaded their documents; looked for again when the item goes away
    // before it is placed (a view making its rows anew after a change: the
    // old row is hidden, then deleted).
    bool clickNamed(QQuickItem* scope, const QString& name, double x = 0.5, double y = 0.5);
    void hover(QQuickItem* item, const QPointF& at);
    // clickNamed anywhere on the window.
    bool clickAt(const QString& name, double x, double y);
    // Presses the left button at `from` (the item's own coordinates), moves
    // the mouse to `to` in a few steps and lets go there, once the item is placed.
    bool drag(QQuickItem* item, const QPointF& from, const QPointF& to);
    // Types the text (ASCII) into the item that has the focus.
    void type(const QString& text);
    void pressKey(Qt::Key key);
    // Drags files over the item, once placed, and drops them there, as a
    // file manager does.
    bool drop(QQuickItem* item, const QStringList& paths);
    // The drop target of the current job on the front page, once the page
    // has loaded the jobs and turned to that job; null when it did not.
    QQuickItem* currentJobDrop();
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
    // Adds the chart to the job the job editor makes: a click on the right
    // half of the chart's row, the mouse showing the choice first.
    bool addChart(const QString& chart);
    // The job editor's new job with the chart, up to the save alert with the
    // name typed.
    bool newJobUpToSave(const QString& chart, const QString& name);
    // The save alert's START PROFILING: the job is saved and the front page
    // shows it, settled (the page selects the job once its list has loaded,
    // and that refresh clears any message), ready for a shot.
    bool saveAndStartProfiling();
    // Drops the shot on a job's drop target: the grid placement page once it
    // shows (the shot placed), else null.
    QQuickItem* dropShot(QQuickItem* target, const QString& shot);
    // Grid placement's right button, and the expert settings' START
    // PROFILING when that click showed them; false when a click missed.
    bool startProfiling(QQuickItem* page);
    // startProfiling, then quality control once the profile is written: its
    // bar, or null.
    QQuickItem* profile(QQuickItem* page);

    // The alerts the pages show, as "<title>|<message>" of the controller's
    // currentJob keys (warning, critical, information), while set.
    QStringList alerts() const;
    // The same, one a line, for failure messages.
    QString alertsText() const { return alerts().join(QLatin1Char('\n')); }
    // Confirms every alert shown, as the pages' OK buttons do.
    void confirmAlerts();
    // The program's log file as it stands (one for the test process).
    static QString logText();

private:
    bool pickEntry(QQuickItem* combo, int entry);
    // The mouse to `at` (the item's own coordinates) and a left click there.
    void press(QQuickItem* item, const QPointF& at);

    RecordingDesktop desktop_;
    std::unique_ptr<ombrelProgram> program_;
    QQuickWindow* window_ = nullptr;
    int pictures_ = 0;
    QString pictureSet_ = QStringLiteral("road");
};

// The program in German while it lives, as a German user's program speaks:
// the program's German catalogue (from its resources, as the application loads
// it for a German user) installed and the window's texts translated again;
// English again after.
class German {
public:
    explicit German(Program& program);
    ~German();
    German(const German&) = delete;
    German& operator=(const German&) = delete;

    bool loaded() const { return loaded_; }

private:
    void retranslate();

    Program& program_;
    QTranslator catalogue_;
    bool loaded_ = false;
};

} // namespace road
