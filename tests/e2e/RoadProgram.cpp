#include "RoadProgram.h"

#include "TestSupport.h"
#include "app/k4_Application.h"
#include "frontend/ombrelProgram.h"
#include "frontend/ombrelStartup.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <QThread>
#include <QtQuickTest/quicktest.h>

namespace road {

bool RecordingDesktop::openUrl(const QUrl& url)
{
    openedUrls.append(url);
    if (!opener)
        return true;
    opener->setFailureReport(failureReport());
    return opener->openUrl(url);
}

bool RecordingDesktop::showInFileManager(const QString& path)
{
    shownFiles.append(path);
    if (!opener)
        return true;
    opener->setFailureReport(failureReport());
    return opener->showInFileManager(path);
}

QString RecordingDesktop::saveFileName(const QString& caption, const QString& startPath, const QString&)
{
    saveCaptions.append(caption);
    saveStartPaths.append(startPath);
    return savePath;
}

void RecordingDesktop::showInformation(QWidget*, const QString& title, const QString& text)
{
    informations.append(title + QLatin1Char('|') + text);
}

void RecordingDesktop::showError(QWidget*, const QString& title, const QString& text)
{
    errors.append(title + QLatin1Char('|') + text);
}

QFileDialog* shownFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

int RecordingDesktop::runDialog(QDialog&)
{
    return QDialog::Rejected;
}

Program::Program() = default;

Program::~Program()
{
    program_.reset();
    settle(50);
}

ombrelQt& Program::controller()
{
    return program_->controller();
}

bool Program::start()
{
    auto* app = qobject_cast<k4_Application*>(QCoreApplication::instance());
    if (!app)
        return false;
    ombrelProgram::prepare(desktop_);
    program_ = std::make_unique<ombrelProgram>(*app, desktop_);
    if (!program_->load())
        return false;
    window_ = program_->window();
    return window_ && QTest::qWaitForWindowExposed(window_, 10000);
}

namespace {

// As the pages' own tests look: through object children and visual
// children (items a view or loader made have only the latter); every item
// of that name once.
void findItems(QObject* below, const QString& name, QList<QQuickItem*>& found)
{
    if (!below)
        return;
    QList<QObject*> children = below->children();
    if (auto* item = qobject_cast<QQuickItem*>(below))
        for (QQuickItem* child : item->childItems())
            if (!children.contains(child))
                children.append(child);
    for (QObject* child : children) {
        auto* item = qobject_cast<QQuickItem*>(child);
        if (item && item->objectName() == name && !found.contains(item))
            found.append(item);
        findItems(child, name, found);
    }
}

} // namespace

QQuickItem* Program::find(const QString& name, int ms) const
{
    return window_ ? find(window_->contentItem(), name, ms) : nullptr;
}

QQuickItem* Program::find(QQuickItem* below, const QString& name, int ms) const
{
    // A page keeps its hidden twins (alerts of other pages): the one shown wins.
    QQuickItem* found = nullptr;
    QQuickItem* hidden = nullptr;
    waitFor(
        [&] {
            QList<QQuickItem*> items;
            findItems(below, name, items);
            for (QQuickItem* item : items) {
                if (item->isVisible()) {
                    found = item;
                    return true;
                }
            }
            hidden = items.isEmpty() ? nullptr : items.first();
            return false;
        },
        ms);
    return found ? found : hidden;
}

bool Program::waitFor(const std::function<bool()>& condition, int ms)
{
    return testsupport::waitFor(condition, ms);
}

void Program::settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool Program::click(QQuickItem* item)
{
    return item && clickAt(item, QPointF(item->width() / 2, item->height() / 2));
}

bool Program::waitUntilPlaced(QQuickItem* placed, int ms, bool* gone) const
{
    // A view may make its rows anew while we wait (a list reloading its
    // model): the item is then gone, and never placed.
    const QPointer<QQuickItem> item(placed);
    if (!item)
        return false;
    // Views and positioners lay out their items in the polish before a
    // frame; an animation moves the item from frame to frame. The item is
    // placed when it shows, nothing above it waits for its polish, and its
    // place on the window stayed the same over a few frames' time.
    const auto laidOut = [&item] {
        if (!item || !item->isVisible())
            return false;
        for (const QQuickItem* i = item; i; i = i->parentItem())
            if (QQuickTest::qIsPolishScheduled(i))
                return false;
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    QRectF last;
    QElapsedTimer still;
    while (clock.elapsed() <= ms && item) {
        if (gone && !item->isVisible()) {
            *gone = true;
            return false;
        }
        if (laidOut()) {
            const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (!still.isValid() || place != last) {
                last = place;
                still.start();
            } else if (still.elapsed() >= 100) {
                return true;
            }
        } else {
            still.invalidate();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    if (gone && !item)
        *gone = true;
    return false;
}

bool Program::clickAt(QQuickItem* item, const QPointF& at)
{
    if (!item || !window_ || !waitUntilPlaced(item))
        return false;
    press(item, at);
    return true;
}

void Program::press(QQuickItem* item, const QPointF& at)
{
    const QPoint point = item->mapToScene(at).toPoint();
    QTest::mouseMove(window_, point);
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, point);
    settle(30);
}

bool Program::clickNamed(QQuickItem* scope, const QString& name, double x, double y)
{
    const QPointer<QQuickItem> below(scope);
    QElapsedTimer clock;
    clock.start();
    const auto left = [&clock] { return int(std::max<qint64>(0, kPatience - clock.elapsed())); };
    while (below && clock.elapsed() <= kPatience) {
        // The rows as the lists' latest documents make them.
        if (!waitFor([this] { return listsLoaded(); }, left()))
            return false;
        const QPointer<QQuickItem> item = find(below, name, left());
        if (!item || !window_)
            return false;
        // Placed, unless it goes away first (hidden or deleted): then looked for again.
        bool gone = false;
        if (!waitUntilPlaced(item, left(), &gone) || !item) {
            if (gone)
                continue;
            return false;
        }
        const QPointF at(item->width() * x, item->height() * y);
        hover(item, at);
        if (item && item->isVisible()) {
            press(item, at);
            return true;
        }
    }
    return false;
}

namespace {

// Every list model of the pages (XmlListModel) below `object`: the models
// lie among an item's object children, the rows a view made among its
// visual children.
void collectLists(QObject* object, QList<QObject*>& lists)
{
    if (!object)
        return;
    if (object->inherits("QQuickXmlListModel"))
        lists.append(object);
    QList<QObject*> children = object->children();
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            if (!children.contains(child))
                children.append(child);
    for (QObject* child : children)
        collectLists(child, lists);
}

} // namespace

bool Program::listsLoaded() const
{
    if (!window_)
        return false;
    QList<QObject*> lists;
    collectLists(window_, lists);
    collectLists(window_->contentItem(), lists);
    constexpr int kLoading = 2; // XmlListModel.Loading
    for (QObject* list : lists)
        if (list->property("status").toInt() == kLoading)
            return false;
    return true;
}

QQuickItem* Program::openList(QQuickItem* scope, const QString& name)
{
    const QPointer<QQuickItem> below(scope);
    QElapsedTimer clock;
    clock.start();
    while (below && clock.elapsed() <= kPatience) {
        // The rows as the list's latest document makes them (a tab or a
        // choice makes them anew, on a thread of the list's own).
        if (!waitFor([this] { return listsLoaded(); }, int(kPatience - clock.elapsed())))
            return nullptr;
        const QPointer<QQuickItem> combo = find(below, name, int(kPatience - clock.elapsed()));
        const QPointer<QQuickItem> box = combo ? find(combo, QStringLiteral("box"), 0) : nullptr;
        if (!box)
            return nullptr;
        bool gone = false;
        if (!waitUntilPlaced(box, int(kPatience - clock.elapsed()), &gone)) {
            if (gone)
                continue; // made anew meanwhile: looked for again
            return nullptr;
        }
        press(box, QPointF(box->width() / 2, box->height() / 2));
        // Its list shows, unless the row went away with the click.
        QQuickItem* popup = combo ? find(combo, QStringLiteral("popup"), 0) : nullptr;
        if (waitFor([&] { return !combo || !combo->isVisible() || (popup && popup->isVisible()); }) && combo
            && combo->isVisible())
            return combo;
    }
    return nullptr;
}

bool Program::scrollIntoView(QQuickItem* item)
{
    QQuickItem* view = item ? item->parentItem() : nullptr;
    while (view && !view->inherits("QQuickFlickable"))
        view = view->parentItem();
    if (!view || !window_)
        return item != nullptr;
    const QPointer<QQuickItem> watched(item);
    for (int turn = 0; turn < 40 && watched; ++turn) {
        if (!waitUntilPlaced(watched) || !watched)
            return false;
        const QRectF place = watched->mapRectToItem(view, QRectF(0, 0, watched->width(), watched->height()));
        if (place.top() >= -0.5 && place.bottom() <= view->height() + 0.5)
            return true;
        // One notch of the wheel over the list, towards the item.
        const QPointF over = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        QTest::mouseMove(window_, over.toPoint());
        QWheelEvent wheel(over, window_->mapToGlobal(over.toPoint()), QPoint(), QPoint(0, place.top() < 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window_, &wheel);
    }
    return false;
}

bool Program::pickEntry(QQuickItem* combo, int entry)
{
    QQuickItem* item = find(find(combo, QStringLiteral("popup")), QStringLiteral("entry%1").arg(entry));
    return scrollIntoView(item) && click(item);
}

bool Program::pick(QQuickItem* combo, int entry)
{
    return combo && click(find(combo, QStringLiteral("box"))) && pickEntry(combo, entry);
}

bool Program::pick(QQuickItem* scope, const QString& name, int entry)
{
    QQuickItem* combo = openList(scope, name);
    return combo && pickEntry(combo, entry);
}

bool Program::clickAt(const QString& name, double x, double y)
{
    return window_ && clickNamed(window_->contentItem(), name, x, y);
}

void Program::hover(QQuickItem* item, const QPointF& at)
{
    if (item && window_ && waitUntilPlaced(item))
        QTest::mouseMove(window_, item->mapToScene(at).toPoint());
    settle(30);
}

bool Program::drag(QQuickItem* item, const QPointF& from, const QPointF& to)
{
    if (!item || !window_ || !waitUntilPlaced(item))
        return false;
    const QPoint start = item->mapToScene(from).toPoint();
    const QPoint end = item->mapToScene(to).toPoint();
    QTest::mouseMove(window_, start);
    QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(window_, start + (end - start) * step / kSteps);
    QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, end);
    settle(30);
    return true;
}

void Program::type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window_, c.toLatin1());
    settle(30);
}

void Program::pressKey(Qt::Key key)
{
    QTest::keyClick(window_, key);
    settle(30);
}

bool Program::drop(QQuickItem* item, const QStringList& paths)
{
    if (!item || !window_ || !waitUntilPlaced(item))
        return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    data.setUrls(urls);
    const QPoint point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &drop);
    settle(30);
    return drop.isAccepted();
}

QString Program::pictureFolder() const
{
    return QStringLiteral(OMBREL_ROAD_SHOTS_DIR);
}

QImage Program::picture(const QString& name)
{
    settle(150);
    const QImage image = window_ ? window_->grabWindow() : QImage();
    QDir().mkpath(pictureFolder());
    image.save(pictureFolder() + QLatin1Char('/') + pictureSet_ + QLatin1Char('-')
               + QString::number(++pictures_).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') + name
               + QStringLiteral(".png"));
    return image;
}

bool Program::skipIntro()
{
    QQuickItem* intro = find(QStringLiteral("intro"), 500);
    return !intro || !intro->isVisible()
        || click(find(find(intro, QStringLiteral("introBar")), QStringLiteral("rightLink")));
}

bool Program::newJobUpToSave(const QString& chart, const QString& name)
{
    if (!click(find(QStringLiteral("editorHalf"))) || !click(find(QStringLiteral("newButton"))))
        return false;
    if (!addChart(chart) || !click(find(find(QStringLiteral("targetBar")), QStringLiteral("saveButton"))))
        return false;
    type(name);
    return true;
}

bool Program::addChart(const QString& chart)
{
    return clickAt(QStringLiteral("targetRow_") + chart, 0.75, 1.0 / 3);
}

QQuickItem* Program::currentJobDrop()
{
    QQuickItem* front = find(QStringLiteral("frontPage"), 0);
    if (!front)
        return nullptr;
    // The page shows the jobs once its list has loaded the controller's
    // latest document (XmlListModel.Ready); the carousel turns to the
    // current job then, and the drop target is the one on that job.
    QQuickItem* target = nullptr;
    const bool ready = waitFor([&] {
        const QString current = program_->controller().currentJobMap().value(QStringLiteral("name")).toString();
        auto* jobs = front->property("jobsModel").value<QObject*>();
        auto* carousel = front->property("carousel").value<QQuickItem*>();
        auto* job = carousel ? carousel->property("currentItem").value<QQuickItem*>() : nullptr;
        if (!front->isVisible() || !jobs || jobs->property("status").toInt() != 1 || !job || current.isEmpty()
            || job->property("jobName").toString() != current)
            return false;
        target = find(job, QStringLiteral("dropOverlay"), 0);
        return target && target->isVisible();
    });
    if (ready && waitUntilPlaced(target))
        return target;
    // Why not, for the test's failure.
    auto* jobs = front->property("jobsModel").value<QObject*>();
    auto* carousel = front->property("carousel").value<QQuickItem*>();
    auto* job = carousel ? carousel->property("currentItem").value<QQuickItem*>() : nullptr;
    qWarning("road: no drop target: front page %s, jobs list status %d of %d rows, carousel at %d on \"%s\", "
             "current job \"%s\" at %d, drop target %s",
             front->isVisible() ? "shown" : "hidden", jobs ? jobs->property("status").toInt() : -1,
             jobs ? jobs->property("count").toInt() : -1, carousel ? carousel->property("currentIndex").toInt() : -1,
             job ? qPrintable(job->property("jobName").toString()) : "",
             qPrintable(program_->controller().currentJobMap().value(QStringLiteral("name")).toString()),
             program_->controller().allEnabledJobs().value(QStringLiteral("currentIndex")).toInt(),
             !target ? "none" : target->isVisible() ? "shown, never at rest" : "hidden");
    return nullptr;
}

bool Program::saveAndStartProfiling()
{
    if (!click(find(QStringLiteral("startProfilingThird"))))
        return false;
    return currentJobDrop() != nullptr;
}

QQuickItem* Program::dropShot(QQuickItem* target, const QString& shot)
{
    if (!drop(target, {shot}))
        return nullptr;
    QQuickItem* page = find(QStringLiteral("gridPlacement"), 0); // shown once the shot is placed
    return waitFor([&] { return page && page->isVisible(); }, 2 * kPatience) ? page : nullptr;
}

bool Program::startProfiling(QQuickItem* page)
{
    if (!click(find(find(page, QStringLiteral("gridBar")), QStringLiteral("rightButton"))))
        return false;
    // NEXT shows the expert settings (or starts the run) in its click.
    QQuickItem* expert = find(page, QStringLiteral("processExpertPage"), 0);
    return !expert || !expert->isVisible()
        || click(find(find(expert, QStringLiteral("expertBar")), QStringLiteral("saveButton")));
}

QQuickItem* Program::profile(QQuickItem* page)
{
    if (!startProfiling(page))
        return nullptr;
    QQuickItem* qaBar = find(page, QStringLiteral("qaBar"), 100); // hidden until the profile is written
    return waitFor([&] { return qaBar && qaBar->isVisible(); }, 4 * kPatience) ? qaBar : nullptr;
}

QStringList Program::alerts() const
{
    QStringList shown;
    const QQmlPropertyMap& job = program_->controller().currentJobMap();
    for (const char* kind : {"Warning", "Critical", "Information"}) {
        const QString title = job.value(QStringLiteral("alert%1Title").arg(QLatin1String(kind))).toString();
        if (!title.isEmpty())
            shown << title + QLatin1Char('|')
                    + job.value(QStringLiteral("alert%1Message").arg(QLatin1String(kind))).toString();
    }
    return shown;
}

QString Program::logText()
{
    QFile log(logFolderPath() + QLatin1Char('/') + QLatin1String(kLogFileName));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void Program::confirmAlerts()
{
    for (const char* kind : {"Warning", "Critical", "Information"})
        program_->controller().currentJobMap().insert(QStringLiteral("alert%1Title").arg(QLatin1String(kind)), QString());
    settle(50);
}

German::German(Program& program) : program_(program)
{
    loaded_ = catalogue_.load(k4_Application::getResourcesPath() + QStringLiteral("/ombrel_de.qm"));
    if (loaded_) {
        QCoreApplication::installTranslator(&catalogue_);
        retranslate();
    }
}

German::~German()
{
    if (loaded_) {
        QCoreApplication::removeTranslator(&catalogue_);
        retranslate();
    }
}

void German::retranslate()
{
    if (QQmlEngine* engine = program_.window() ? qmlEngine(program_.window()) : nullptr)
        engine->retranslate();
    Program::settle(100);
}

} // namespace road
