// The chart item in a QML scene, as the profiling page holds it, bound to a
// real job over a drawn ColorChecker shot that lies on its side: the shot
// loads, the finder and the live preview's score find the chart and its
// rotation, the grid samples the drawn colours, a profile run ends in a
// profile whose statistics reach the item, and a cancelled run stops.
#include "ChartItemFixtures.h"
#include "ChartViewFixtures.h"
#include "TestSupport.h"
#include "tests/jobs/ProfilingFixtures.h"

#include "views/CppImageWidget.h"
#include "views/QualityControl.h"
#include "views/k4_ImagePatchGridWidget.h"

#include "app/k4_Application.h"
#include "app/k4_Settings.h"
#include "charts/Patch.h"
#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "framework/tSRO_ProfileCreators.h"
#include "jobs/TargetDescription.h"
#include "app/DesktopServicesIF.h"
#include "jobs/k4_ProfilingThreadMgrIF.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

const char* const kScene = R"(import QtQuick 2.3
import CppImage 1.0

Rectangle {
    width: 640
    height: 480
    color: "#23242B"
    CppImageWidget {
        objectName: "chartItem"
        anchors.fill: parent
    }
}
)";

// Spins the event loop until `done` holds; false after `ms`.
bool waitUntil(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Keeps the grab where a developer asked for it (OMBREL_KEEP_CHART_SHOTS_DIR).
void keepGrab(const QImage& grab, const QString& name)
{
    const QString folder = qEnvironmentVariable("OMBREL_KEEP_CHART_SHOTS_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        grab.save(QDir(folder).filePath(name));
}

int distinctColours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Answers the save dialog with a fixed path and records what is shown.
class ReportDesktop : public DesktopServicesIF {
public:
    QString answer;
    QStringList shown;
    bool openUrl(const QUrl& url) override
    {
        shown << url.toString();
        return true;
    }
    bool showInFileManager(const QString& path) override
    {
        shown << path;
        return true;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return answer; }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    int runDialog(QDialog&) override { return 0; }
    QDateTime currentDateTime() const override { return QDateTime(QDate(2024, 5, 6), QTime(12, 0)); }
};

class ChartItemScene : public testing::Test {
protected:
    void SetUp() override
    {
        registerChartViewQmlTypes();
        drawing.turnedClockwise = true;
        shotPath = dir.filePath(QStringLiteral("ColorChecker on its side.tif"));
        ASSERT_TRUE(drawColorCheckerShot(shotPath, drawing));
        job = colorCheckerJob(dir, QStringLiteral("Scene"), drawing);
        ASSERT_TRUE(job);
        job->setProfileName(QStringLiteral("Scene Camera"));
        host.jobs.push_back(job.get());
        host.working = job.get();

        const QString qml = dir.filePath(QStringLiteral("scene.qml"));
        QFile file(qml);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kScene);
        file.close();
        view = std::make_unique<QQuickView>();
        view->setSource(QUrl::fromLocalFile(qml));
        ASSERT_EQ(view->status(), QQuickView::Ready);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        item = view->rootObject()->findChild<CppImageWidget*>(QStringLiteral("chartItem"));
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(host.chartItem, static_cast<ombrelQtChartItemIF*>(item));
        // The controller binds the item when the job is shown.
        host.chartItem->setJobByName(QStringLiteral("Scene"));
        ASSERT_NE(item->gridWidget(), nullptr);
    }

    void TearDown() override
    {
        // No run may outlive the test's folders.
        k4_ProfilingThreadMgrIF* manager = k4_ProfilingThreadMgrIF::instance();
        if (manager->isRunning()) {
            manager->abort();
            waitUntil([manager] { return !manager->isRunning(); }, 30000);
        }
        view.reset();
    }

    // The window as the screen shows it, after a frame with what changed.
    QImage grab()
    {
        QSignalSpy frame(view.get(), &QQuickWindow::frameSwapped);
        item->update();
        frame.wait(5000);
        QCoreApplication::processEvents();
        // The offscreen platform's screen hands out the window's backing store.
        return view->screen()->grabWindow(view->winId()).toImage();
    }

    QTemporaryDir dir;
    RecordingChartHost host;
    DrawnChart drawing;
    QString shotPath;
    std::unique_ptr<k4_Job> job;
    std::unique_ptr<QQuickView> view;
    CppImageWidget* item = nullptr;
};

} // namespace

TEST_F(ChartItemScene, FindsTheChartProfilesItAndCancels)
{
    // --- The shot loads and the grid is found and placed ------------------------------
    ASSERT_TRUE(dropShotAndWait(*job, *item, shotPath));
    k4_ImagePatchGridWidget& grid = *item->gridWidget();
    // The chart's top lies on the right: a quarter turn back puts it upright.
    EXPECT_EQ(grid.rotationAngle(), 270);
    EXPECT_EQ(item->currentShotIndex(), 0);
    EXPECT_TRUE(item->isLastShot());
    EXPECT_EQ(host.count(QStringLiteral("setProfileNameTag(ICC)")), 1);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("setProfileName(Scene Camera,0)"))) << host.calls.join('\n').toStdString();
    EXPECT_TRUE(host.criticals.isEmpty()) << host.criticals.join('\n').toStdString();

    // Every patch sampled where it was drawn, in the chart's order.
    Target* model = job->currentTargetData();
    ASSERT_NE(model, nullptr);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(QStringLiteral("patch %1,%2").arg(column).arg(row).toStdString());
            Patch* patch = model->patchAt(column, row);
            ASSERT_NE(patch, nullptr);
            for (uint32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(patch->chartValue(c) / 257.0, drawing.rgb[size_t(row * 6 + column)][c], 1.0);
        }
    }
    const QImage placed = grab();
    keepGrab(placed, QStringLiteral("chart-item-placed.png"));
    EXPECT_EQ(placed.size(), QSize(640, 480));
    EXPECT_GT(distinctColours(placed), 24);

    // --- A run ends in a profile whose statistics reach the item ----------------------------
    QQmlProperty::write(item, QStringLiteral("action"), QStringLiteral("startProfiling"));
    ASSERT_TRUE(host.criticals.isEmpty() && host.warnings.isEmpty()) << (host.criticals + host.warnings).join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return host.count(QStringLiteral("profilingSucceeded()")) == 1 || !host.criticals.isEmpty(); }));
    ASSERT_TRUE(host.criticals.isEmpty()) << host.criticals.join('\n').toStdString();
    QString profilePath;
    for (const QString& call : host.calls)
        if (call.startsWith(QStringLiteral("setCreatedProfilePath(")))
            profilePath = call.mid(22).chopped(1);
    ASSERT_TRUE(QFileInfo(profilePath).isFile()) << profilePath.toStdString();
    EXPECT_TRUE(host.calls.contains(QStringLiteral("makeProfilesUIList(all)")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("setColorCorrectionProfile(%1)").arg(profilePath)));
    EXPECT_FALSE(host.progress.isEmpty());
    EXPECT_TRUE(item->shots().isEmpty());
    EXPECT_TRUE(item->hasImageProfile());

    // The statistics of the shot through its new profile.
    ASSERT_TRUE(item->hasStatDeltaE());
    int evaluated = 0;
    for (const auto& [deltaE, n] : *item->currentHistogram())
        evaluated += n;
    EXPECT_EQ(evaluated, 24);
    EXPECT_TRUE(item->deltaEStatistics().startsWith(QStringLiteral("10%/mean/90% ΔE: ")));
    EXPECT_GT(item->meanDeltaE(), 0.0);
    EXPECT_LT(item->meanDeltaE(), 5.0);
    for (double slider : {0.0, 0.5, 0.9, 1.0}) {
        item->setQaSliderValue(slider);
        EXPECT_EQ(item->deltaEValue(),
                  QString::number(histogramQuantile(*item->currentHistogram(), slider), 'f', 1));
    }

    // A repaint judges the patches; the text's verdict is the item's.
    const QImage judged = grab();
    keepGrab(judged, QStringLiteral("chart-item-judged.png"));
    EXPECT_TRUE(waitUntil([&] { return !item->deltaEStatistics().isEmpty(); }, 1000));
    EXPECT_EQ(item->deltaEStatistics().endsWith(QStringLiteral("Passed")), item->qualityControlPassed())
        << item->deltaEStatistics().toStdString();

    // Showing the shot again restores its rotation.
    grid.setRotationAngle(0);
    item->selectShot(job->currentTarget()->shots.first(), 1);
    EXPECT_EQ(grid.rotationAngle(), 270);

    // --- A cancelled run stops -------------------------------------------------------------------
    QFile::remove(profilePath);
    item->setShot(job->currentTarget()->shots.first());
    ASSERT_TRUE(waitUntil([&] { return !job->isChartLoading(); }, 30000));
    host.calls.clear();
    QQmlProperty::write(item, QStringLiteral("action"), QStringLiteral("startProfiling"));
    ASSERT_TRUE(host.criticals.isEmpty()) << host.criticals.join('\n').toStdString();
    QQmlProperty::write(item, QStringLiteral("action"), QStringLiteral("cancelProfiling"));
    EXPECT_TRUE(item->shots().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !host.warnings.isEmpty(); }, 60000));
    EXPECT_EQ(host.warnings, QStringList{QStringLiteral("Aborted by user|Profile creation aborted by user")});
    EXPECT_EQ(host.count(QStringLiteral("profilingSucceeded()")), 0);
    EXPECT_FALSE(k4_ProfilingThreadMgrIF::instance()->isRunning());
}

// A chart the program rendered (a picture in the product data folder) is
// placed by its own corner points and never turned; its reference becomes
// the current one.
TEST_F(ChartItemScene, RenderedChartIsPlacedByItsOwnCorners)
{
    DrawnChart upright;
    const QString folder = k4_Application::getProductDataPath() + QStringLiteral("/Rendered");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString rendered = folder + QStringLiteral("/ColorChecker.tif");
    ASSERT_TRUE(drawColorCheckerShot(rendered, upright));
    TargetDescription* description = job->currentTarget();
    const int pitch = upright.patch + upright.gap;
    const int left = upright.margin - upright.gap / 2;
    const int right = upright.margin + 6 * pitch - upright.gap / 2;
    const int bottom = upright.margin + 4 * pitch - upright.gap / 2;
    description->topLeft = QPoint(left, left);
    description->topRight = QPoint(right, left);
    description->bottomLeft = QPoint(left, bottom);
    description->bottomRight = QPoint(right, bottom);

    ASSERT_TRUE(dropShotAndWait(*job, *item, rendered));
    EXPECT_EQ(item->gridWidget()->rotationAngle(), 0);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("setCurrentReference(ColorChecker.cie)")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("makeReferencesUIList()")));
    PatchGrid* grid = job->currentPatchGrid();
    EXPECT_EQ(grid->point(0), QPoint(left, left));
    EXPECT_EQ(grid->point(4), QPoint(right, bottom));
    Target* model = job->currentTargetData();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column)
            EXPECT_NEAR(model->patchAt(column, row)->chartValue(1) / 257.0, upright.rgb[size_t(row * 6 + column)][1], 1.0)
                << column << "," << row;
}

// The report of a job whose second target has no shot yet holds the first
// target's patches once: a target that shows nothing new adds nothing.
TEST_F(ChartItemScene, ReportCountsEachShotOnce)
{
    std::unique_ptr<TargetDescription> second = profiling::colorCheckerDescription(QStringLiteral("ColorChecker 2"));
    job->targets().push_back(std::move(second));
    ASSERT_TRUE(dropShotAndWait(*job, *item, shotPath));
    EXPECT_FALSE(item->isLastShot());
    // Patches are judged through a profile: any RGB profile will do.
    item->setImageProfilePath(writeBuiltInProfile(dir, 3, QStringLiteral("srgb.icc")));
    ASSERT_TRUE(item->hasImageProfile());
    const int rows = item->gridWidget()->qcStatistics().patches.size();
    ASSERT_GT(rows, 0);
    ReportDesktop desktop;
    desktop.answer = dir.filePath(QStringLiteral("report.html"));
    host.desktop = &desktop;
    host.calls.clear();
    QQmlProperty::write(item, QStringLiteral("action"), QStringLiteral("writeReport"));
    QFile report(desktop.answer);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(report.readAll());
    const QRegularExpression patchRow(QStringLiteral("<td class=\"(odd|even)(failed)?\">\\d+</td>\\s*<td class=\"(odd|even)(failed)?\">[A-D]\\d\\d</td>"));
    EXPECT_EQ(html.count(patchRow), rows);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("selectTarget4Profiling(1)")));
    EXPECT_EQ(desktop.shown, (QStringList{desktop.answer, QUrl::fromLocalFile(desktop.answer).toString()}));
}

// A job of three charts, each with its shot (the first on its side, the
// others upright), profiled: quality control judges each chart as it shows
// it, and the report's headline is the verdict over all of them - passed
// when every chart passed, else failed with exactly the rows over the limit
// red - whatever chart the window showed last.
TEST_F(ChartItemScene, ReportGivesTheWindowsVerdictOverEveryChart)
{
    DrawnChart upright;
    const QString uprightShot = dir.filePath(QStringLiteral("ColorChecker upright.tif"));
    ASSERT_TRUE(drawColorCheckerShot(uprightShot, upright));
    for (const char* name : {"ColorChecker 2", "ColorChecker 3"}) {
        std::unique_ptr<TargetDescription> more = profiling::colorCheckerDescription(QLatin1String(name));
        more->patchWidth = more->patchHeight = float(upright.patch);
        more->horizontalGap = more->verticalGap = float(upright.gap);
        more->setReferenceFile(more->referenceFile);
        job->targets().push_back(std::move(more));
    }
    for (const QString& shot : {shotPath, uprightShot, uprightShot})
        ASSERT_TRUE(dropShotAndWait(*job, *item, shot));
    EXPECT_TRUE(item->isLastShot());
    QQmlProperty::write(item, QStringLiteral("action"), QStringLiteral("startProfiling"));
    ASSERT_TRUE(waitUntil([&] { return host.count(QStringLiteral("profilingSucceeded()")) == 1 || !host.criticals.isEmpty(); }));
    ASSERT_TRUE(host.criticals.isEmpty()) << host.criticals.join('\n').toStdString();
    ASSERT_TRUE(item->hasImageProfile());

    ReportDesktop desktop;
    host.desktop = &desktop;
    // The verdict of the window: each chart shown and painted, its square read.
    const auto windowVerdict = [&] {
        bool passed = true;
        for (int i = 0; i < 3; ++i) {
            host.selectTarget4Profiling(i);
            grab();
            passed = passed && item->qualityControlPassed();
        }
        return passed;
    };
    const auto report = [&](const QString& name) {
        desktop.answer = dir.filePath(name + QStringLiteral(".html"));
        QQmlProperty::write(item, QStringLiteral("action"), QStringLiteral("writeReport"));
        QFile file(desktop.answer);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QRegularExpression row(QStringLiteral("<td class=\"(odd|even)(failed)?\">\\d+</td>\\s*<td class=\"\\w+\">[A-D]\\d\\d</td>"
                                                "(\\s*<td class=\"\\w+\">[^<]*</td>){9}\\s*<td class=\"\\w+\">([\\d.]+)</td>"));

    k4_Settings* settings = k4_Settings::instance();
    const QcThresholds kept = settings->qcThresholdsOfMethod(qcCustom);
    struct Case {
        const char* method;
        double maxDeltaE; // the Custom limit of a colour patch; else unused
    };
    int number = 0;
    for (const Case& c : {Case{"ISO/TS 19264 Level B", 0}, Case{"Custom", 100}, Case{"Custom", 0.2}}) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.maxDeltaE));
        // Only the colour patches' limit decides under Custom.
        settings->setMaxDeltaEThreshold(c.maxDeltaE);
        settings->setOverallDeltaEThreshold(100);
        settings->setNeutralLightThreshold(100);
        settings->setNeutralChromaThreshold(100);
        settings->setNeutralDeltaEThreshold(100);
        item->setQcMethodValue(QLatin1String(c.method));
        const bool window = windowVerdict();
        EXPECT_EQ(window, c.maxDeltaE != 0.2) << "the profile fits the three shots, not within 0.2";
        const QString html = report(QStringLiteral("report %1").arg(++number));
        ASSERT_FALSE(html.isEmpty());
        const QString verdict =
            QRegularExpression(QStringLiteral("<h3 align=\"left\">([^<$]*(passed|failed))</h3>")).match(html).captured(1);
        EXPECT_TRUE(verdict.endsWith(window ? QStringLiteral(" passed") : QStringLiteral("failed")))
            << verdict.toStdString() << " while the window says " << (window ? "passed" : "failed");
        int rows = 0, red = 0;
        for (auto m = row.globalMatch(html); m.hasNext();) {
            const QRegularExpressionMatch r = m.next();
            ++rows;
            const bool failed = !r.captured(2).isEmpty();
            red += failed ? 1 : 0;
            // A red row is over the limit at one decimal, as the window judges it.
            if (failed && c.maxDeltaE > 0) {
                EXPECT_GT(r.captured(4).toDouble(), c.maxDeltaE + 0.04) << r.captured(0).toStdString();
            }
        }
        EXPECT_EQ(rows, 72);
        if (window) {
            EXPECT_EQ(red, 0) << "no row red under \"passed\"";
        } else {
            EXPECT_GT(red, 0) << "the rows that failed are red";
        }
    }
    settings->setMaxDeltaEThreshold(kept.maxDeltaE);
    settings->setOverallDeltaEThreshold(kept.overallDeltaE);
    settings->setNeutralLightThreshold(kept.neutralLight);
    settings->setNeutralChromaThreshold(kept.neutralChroma);
    settings->setNeutralDeltaEThreshold(kept.neutralDeltaE);
}
