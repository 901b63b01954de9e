#pragma once
// The program's road for the benchmarks: its own controller, chart host and
// chart item (no window) over temporary folders, with one job of one chart
// made as the pages make it, and shots dropped on that job as the user
// drops them. HOME and the XDG folders point at a temporary folder;
// nothing is written into the real home.
#include "app/Config.h"
#include "app/DesktopServicesIF.h"
#include "app/k4_Application.h"
#include "frontend/ombrelQt.h"
#include "frontend/ombrelQtChartHost.h"
#include "jobs/k4_Job.h"
#include "tests/e2e/RoadShots.h"
#include "views/ChartItemHost.h"
#include "views/CppImageWidget.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace benchroad {

class QuietDesktop : public DesktopServicesIF {
public:
    bool openUrl(const QUrl&) override { return true; }
    bool showInFileManager(const QString&) override { return true; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    int runDialog(QDialog&) override { return QDialog::Rejected; }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};

inline bool waitUntil(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The program's parts over temporary folders and a job of `chart`.
class Road {
public:

    bool ok() const { return ok_; }
    ombrelQt& controller() { return *controller_; }
    CppImageWidget& item() { return *item_; }

    QString folder() const { return root_.path(); }

    // The shot of that size, written on first use ("" when it cannot be).
    QString shot(int width, int height)
    {
        const QString path = root_.filePath(chart_.name + QStringLiteral(" %1x%2.tif").arg(width).arg(height));
        if (!QFile::exists(path)) {
            road::Placement placement;
            placement.width = width;
            placement.height = height;
            if (!road::writeTiff16(path, chart_, placement))
                return QString();
        }
        return path;
    }

    // Drops the shot on the job as a shot never placed before (its earlier
    // shots and its grid tag file gone first) and waits until the grid is
    // placed; `loadedMs` receives when the job took the loaded shot over.
    bool drop(const QString& path, double* loadedMs = nullptr)
    {
        controller_->resetRuntime(false, true);
        QFile::remove(Config::instance()->getRstFilePath(path));
        k4_Job* job = controller_->currentJob();
        if (!job)
            return false;
        QElapsedTimer clock;
        clock.start();
        double taken = -1;
        // The job reports the whole shot read just before it hands it on.
        const QMetaObject::Connection progress =
            QObject::connect(job, &k4_JobIF::chartImageProgress, [&](double fraction) {
                if (fraction >= 1.0 && taken < 0)
                    taken = double(clock.nsecsElapsed()) / 1e6;
            });
        QSignalSpy loaded(job, &k4_JobIF::chartImageLoaded);
        controller_->dropShot(QUrl::fromLocalFile(path).toString());
        const bool placed = waitUntil([&] { return loaded.count() > 0; }) && loaded.at(0).at(0).toBool()
            && item_->isLastShot();
        QObject::disconnect(progress);
        if (loadedMs)
            *loadedMs = taken;
        return placed;
    }

    explicit Road(const road::Chart& chart) : chart_(chart)
    {
        // The program's own folders, below the private home.
        if (!chart_.isValid() || !road::installChart(chart_, k4_Application::getTemplatesPath()))
            return;
        controller_ = std::make_unique<ombrelQt>();
        controller_->setDesktopServices(&desktop_);
        controller_->initColorCorrections();
        host_ = std::make_unique<ombrelQtChartHost>(*controller_, &desktop_);
        setChartItemHost(host_.get());
        controller_->init(QCoreApplication::applicationFilePath());
        item_ = std::make_unique<CppImageWidget>();
        // A new job with the chart, saved and made current as the pages do.
        controller_->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
        controller_->targetSelected(chart_.name);
        controller_->currentJobMap().insert(QStringLiteral("name"), QStringLiteral("Bench"));
        controller_->saveCurrentJob(false);
        controller_->setCurrentJob(QStringLiteral("Bench"), QStringLiteral("afterSave"), false);
        controller_->refreshCurrentJob4UI();
        ok_ = controller_->currentJob() != nullptr;
    }
    ~Road()
    {
        item_.reset();
        setChartItemHost(nullptr);
    }

private:
    QTemporaryDir root_;
    QuietDesktop desktop_;
    road::Chart chart_;
    std::unique_ptr<ombrelQt> controller_;
    std::unique_ptr<ombrelQtChartHost> host_;
    std::unique_ptr<CppImageWidget> item_;
    bool ok_ = false;
};

// The road the running benchmarks use (made after the application object,
// gone before it).
inline Road*& currentRoad()
{
    static Road* road = nullptr;
    return road;
}

// A benchmark program's main: a private home, the application object, and
// the benchmarks run over a road of the chart `makeChart` gives.
inline int runOnRoad(int argc, char** argv, const std::function<road::Chart()>& makeChart)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ombrel-bench-home-XXXXXX"));
    if (!testsupport::usePrivateHome(home))
        return 2;
    k4_Application app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    {
        Road road(makeChart());
        currentRoad() = &road;
        ::benchmark::RunSpecifiedBenchmarks();
        currentRoad() = nullptr;
    }
    ::benchmark::Shutdown();
    return 0;
}

} // namespace benchroad
