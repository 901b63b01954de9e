#pragma once
// The chart view of the profiling page as QML sees it. It binds to one job
// of the job list and owns the patch-grid view that shows the job's current
// shot; QML property writes and action words become calls on that view and
// on the job. When a shot has loaded it turns the shot and places the grid
// (stored placement, rendered chart, fixed margins, or the chart search:
// the shot turned so the chart found stands upright, each placement checked
// as placed and the best kept by the live preview's score, "Chart not found"
// when none passes), starts profile
// runs and reports their progress, result and errors, and keeps the delta-E
// statistics of every shot for the quality-control bar.
//
// When QML makes it, it becomes the process-wide chart item and registers
// with the controller (the chart views' host), which calls it through
// ombrelQtChartItemIF; it calls the controller back through the host.
//
// Files: this one's .cpp holds construction, properties, action words,
// binding, forwarders, statistics and the image profile;
// ...Placement.cpp what happens when a shot has loaded; ...Profiling.cpp
// profile runs, their results and the report. Everything runs on the GUI
// thread (paint as Qt Quick calls it).

#include "views/ombrelQtChartItemIF.h"
#include "charts/ChartSearch.h"
#include "views/ChartPlacement.h"
#include "views/DeltaEHistogram.h"
#include "views/k4_QaColorCorrectionChartIF.h"

#include <QMap>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PatchIF;
class QPixmap;
class k4_ChartViewJob;
class k4_ImagePatchGridWidget;
class k4_Job;
class ombrelQtChartHostIF;
struct ProfileSettings;

class CppImageWidget : public QQuickPaintedItem, public ombrelQtChartItemIF, public k4_QaColorCorrectionChartIF {
    Q_OBJECT
    Q_PROPERTY(QString shot READ shot WRITE setShot)
    Q_PROPERTY(QString action READ action WRITE setAction)
    Q_PROPERTY(bool greenDelta READ greenDelta WRITE setGreenDelta NOTIFY signalGreenDeltaChecked)
    Q_PROPERTY(bool yellowDelta READ yellowDelta WRITE setYellowDelta NOTIFY signalYellowDeltaChecked)
    Q_PROPERTY(bool redDelta READ redDelta WRITE setRedDelta NOTIFY signalRedDeltaChecked)
    Q_PROPERTY(QString deltaEStatistics READ deltaEStatistics NOTIFY signalDeltaEChanged)
    Q_PROPERTY(bool deltaEIsGood READ deltaEIsGood NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString deltaEValue READ deltaEValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(double qaSliderValue READ qaSliderValue WRITE setQaSliderValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString qaMethodValue READ qaMethodValue WRITE setQaMethodValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString qcMethodValue READ qcMethodValue WRITE setQcMethodValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(bool isLastShot READ isLastShot NOTIFY signalIsLastShotChanged)
    Q_PROPERTY(bool isWhiteImageRequested READ isWhiteImageRequested NOTIFY signalIsWhiteImageRequestedChanged)
    Q_PROPERTY(bool isFilmCurveMissing READ isFilmCurveMissing NOTIFY signalIsFilmCurveMissingChanged)
    Q_PROPERTY(QString errorExtractFilmCurve READ errorExtractFilmCurve NOTIFY signalErrorExtractFilmCurveChanged)
    Q_PROPERTY(bool isMaskExtended READ isMaskExtended NOTIFY signalIsMaskExtendedChanged)
    Q_PROPERTY(bool qualityControlPassed READ qualityControlPassed WRITE setQualityControlPassed NOTIFY
                   signalQualityControlPassedChanged)

public:
    explicit CppImageWidget(QQuickItem* parent = nullptr);
    ~CppImageWidget() override;

    // The chart item made last and still alive, or null.
    static CppImageWidget* instance();

    // --- Properties ---------------------------------------------------------------
    QString shot() const { return shot_; }
    // Takes the shot (a local-file URL or a path) and, with a job bound,
    // starts loading it into the job's current chart.
    void setShot(const QString& shot) override;
    QString action() const { return action_; }
    void setAction(const QString& word);
    bool greenDelta() const { return greenDelta_; }
    void setGreenDelta(bool on);
    bool yellowDelta() const { return yellowDelta_; }
    void setYellowDelta(bool on);
    bool redDelta() const { return redDelta_; }
    void setRedDelta(bool on);
    QString deltaEStatistics() const { return deltaEStatistics_; }
    // The overall delta-E threshold setting is not below the mean of the statistics.
    bool deltaEIsGood() const;
    QString deltaEValue() const { return deltaEValue_; }
    double qaSliderValue() const { return qaSliderValue_; }
    void setQaSliderValue(double value);
    QString qaMethodValue() const { return qaMethodValue_; }
    void setQaMethodValue(const QString& text);
    QString qcMethodValue() const { return qcMethodValue_; }
    void setQcMethodValue(const QString& text);
    bool isLastShot() const { return isLastShot_; }
    bool isWhiteImageRequested() const { return isWhiteImageRequested_; }
    bool isFilmCurveMissing() const { return isFilmCurveMissing_; }
    QString errorExtractFilmCurve() const { return errorExtractFilmCurve_; }
    bool isMaskExtended() const { return isMaskExtended_; }
    bool qualityControlPassed() const { return qualityControlPassed_; }
    void setQualityControlPassed(bool passed) { updateQCPassed(passed); }
    // A shot of the job has its grid where nobody placed it: the chart
    // finder missed the chart and the user has not moved the grid since. A
    // profile from it would describe the wrong patches, so the page asks first.
    Q_INVOKABLE bool hasUnplacedGrid() const { return !unplacedGrids_.isEmpty(); }

    // --- ombrelQtChartItemIF --------------------------------------------------------
    void setJobByName(const QString& name) override;
    // Clears the runtime flags, the shots and the statistics, and (unless
    // `keepRotations`) the shots' rotations; shows the job's image profile.
    void resetRuntime(bool keepRotations) override;
    int currentShotIndex() const override;
    void setGridMovable(bool movable) override;
    void setLightnessControlVisible(bool visible) override;
    void setRenderingIntentToLab(int intent) override;
    void setImageProfileFromJob() override;
    void setImageProfilePath(const QString& path) override;
    bool hasImageProfile() override;
    bool hasStatDeltaE() override;
    void showHoverCenteredAtPatch(int column, int row) override;
    void hideHoverCenteredAtPatch() override;
    void setMoveImage(const QPoint& distance) override;
    QTransform imageTransform(bool fromC1Tif) override;
    QImage zoomedImage(const QPoint& itemPoint, const QSize& size) override;
    QVector<double> pickerValues(const QPoint& itemPoint, int radius) override;
    QVector<double> rawPickerValues(const QPoint& itemPoint, int radius) override;
    const k4_QaColorCorrectionChartIF* correctionChart() override { return this; }

    // --- More of what the controller calls ----------------------------------------------
    // The bound job's display name; "" without one.
    QString jobName() const;
    k4_Job* job() const;
    void dropC1Tif(const QString& path) override;
    void dropWhite(const QString& path) override;
    // Shows a loaded shot again, its statistics and rotation, in the light
    // of illuminant `illuminantKey` (1 D50, 2 A, 3 D65).
    void selectShot(const QString& shot, int illuminantKey) override;
    void getColsRows(int& columns, int& rows) override;
    // The grid view's patch of the cell `index` (row-major); null without one.
    PatchIF* getPatch(int& index) override;
    // Every patch measured, and the reference whose picture is exported;
    // true when the flag turned on.
    bool setAllMeasured(bool on, const QString& refName) override;
    void setMeasureMode(bool on, bool custom) override;
    void setPointToMeasureIndex(int index) override;
    bool isReferenceReversed() const override;
    void setReferenceReversed(bool reversed) override;
    // Shows the file in the file manager and opens it.
    void showFileInExplorer(const QString& path);
    // The HTML quality-control report over every target of the job.
    void writeReport();

    // --- k4_QaColorCorrectionChartIF: the grid view's patch information -------------
    bool patchInfoAt(const TargetIF& target, int column, int row, k4_QaCorrectionPatchInfo& info) const override;

    // --- For tests --------------------------------------------------------------------
    k4_ImagePatchGridWidget* gridWidget() const { return gridWidget_.get(); }
    QStringList shots() const { return shots_; }
    bool statisticsCollected() const { return statisticsCollected_; }
    const DeltaEHistogram* currentHistogram() const { return currentHistogram_; }
    double meanDeltaE() const { return meanDeltaE_; }

    // --- Paint and input, handed to the grid view ----------------------------------------
    void paint(QPainter* painter) override;

protected:
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;

signals:
    void signalDeltaEChanged();
    void signalQualityControlPassedChanged();
    void signalIsLastShotChanged();
    void signalIsWhiteImageRequestedChanged();
    void signalIsFilmCurveMissingChanged();
    void signalErrorExtractFilmCurveChanged();
    void signalIsMaskExtendedChanged();
    void signalGreenDeltaChecked(bool on);
    void signalYellowDeltaChecked(bool on);
    void signalRedDeltaChecked(bool on);
    void signalMouseReleased();
    void signalImageHasProfile(bool hasProfile);

public slots:
    void catchDeltaEThresholdsChanged() override;
    void catchPickerValuesChanged() override;
    void catchProfileCreationAborted();
    void catchProfileCreationDone(const QString& path);
    void catchProfileCreationError(int code);
    void catchProfileCreationProgress(double fraction);
    // The statistics of every target, merged per illuminant slot.
    void catchStatisticsChanged();
    void updateQCPassed(bool passed);
    void setMeasureMode(bool on) { setMeasureMode(on, false); }
    void catchImageLoaded(bool ok, const QString& missingFilmCurve);
    // A dropped shot the program could not read: the user is told which.
    void catchImageUnreadable(const QString& path, const QString& problem);
    void catchWhiteLoaded(bool ok);
    void catchC1TifLoaded(int code);
    void catchErrorExtractFilmCurve(int code);
    void catchMouseReleased();
    void catchStatistics(double q10, double mean, double q90);

private:
    // --- Binding ---------------------------------------------------------------------------
    void bindJob(k4_Job* job);
    void unbind();
    void initializeWidget();

    // --- A shot has loaded -----------------------------------------------------------
    // The shot is a chart the program rendered (its path lies in the product data folder).
    bool isRenderedChart() const;
    void placeGridOnLoadedShot(bool rendered);
    // Searches the shot for the chart and keeps the best placement that
    // passes its check, or the stand-in corners (a stored placement wins).
    void searchAndPlace();
    // The search's placements of the chart in `shot`, each with the order of
    // the reference it was found with, most patches first.
    std::vector<std::pair<ChartFit, size_t>> searchShot(const QImage& shot, const std::vector<ChartCellFacts>& orders);
    // Keeps a found placement in the cache for the frames of both keys.
    void cacheFoundChart(const ChartFit& fit, int angle, const QSize& shotSize);
    // What the check of a placement knows of the chart, once for each order
    // of its reference the live preview tries.
    std::vector<ChartCellFacts> referenceOrders();
    // Places the grid at the grid view's rotation and lets it measure;
    // `score` (may be null) receives the live preview's average delta-E or -1.
    void placeGrid(float* score);
    // Lays the job's grid at corners given as fractions of the turned shot.
    void setGridCorners(const CornerFractions& corners);
    // The picture the chart is searched in: the normalised pixmap, else the
    // display pixmap.
    QPixmap searchedPixmap() const;
    // The corners of a frame the cache does not hold: from what is known of
    // the chart, from the search, or the stand-in corners of a chart not
    // found.
    CornerFractions freshCorners(bool rendered, const QSize& pictureSize);
    // Whether new corners come from the chart search (not a rendered chart,
    // a few-patch chart or chart data).
    bool usesChartFinder(bool rendered) const;
    // Ends the placement of a loaded shot: placed, or "Chart not found".
    void concludePlacement();
    // Whether the grid of the shot on show stands where the chart is (found,
    // known, or moved by the user), or where nobody placed it.
    void setGridPlaced(bool placed);
    void prepareProfilingStage();
    void loadShotImage(int illuminantKey);
    void applyShotRotation();

    // --- Statistics -------------------------------------------------------------------
    void clearPerShotStatistics();
    // Makes target `index` current through the controller; true only when it
    // exists and its loaded shot is now on show, so the grid describes it.
    bool showTarget(int index);
    // The chart of target `index` and its shot's file, as the report names them.
    QString chartName(int index) const;
    // Steps 1 to 3 of a new slider value: the colour limit and the value text.
    void applySliderValue();
    void composeStatisticsText();

    // --- Image profile -----------------------------------------------------------------
    void loadImageProfile(const QString& path);

    // --- Profiling --------------------------------------------------------------------
    void startProfiling();
    ProfileSettings profileSettings() const;
    QString customIlluminantPath() const;
    QString profileFullPath() const;
    void linkVideoProfile(const QString& profilePath);

    ombrelQtChartHostIF* host() const;

    QStringList shots_;
    QString shot_;
    QString action_;
    QPointer<k4_Job> job_;
    std::unique_ptr<k4_ChartViewJob> viewJob_;
    std::unique_ptr<k4_ImagePatchGridWidget> gridWidget_;
    QMap<QString, int> shotRotations_;
    QMap<int, CornerFractions> cornerCache_;
    // How the grid was last placed: from a stored placement or what is known
    // of the chart (rendered, few patches, chart data), on the chart the
    // search found, or at the stand-in corners.
    enum class Placement { Known, Found, Missed };
    Placement lastPlacement_ = Placement::Known;
    // The paths of the job's shots whose grid nobody placed.
    QSet<QString> unplacedGrids_;
    bool greenDelta_ = true;
    bool yellowDelta_ = true;
    bool redDelta_ = true;
    bool statisticsCollected_ = false;
    bool qualityControlPassed_ = false;
    std::vector<std::unique_ptr<DeltaEHistogram>> histograms_;
    DeltaEHistogram* currentHistogram_ = nullptr;
    double meanDeltaE_ = 0;
    QString deltaEValue_;
    double qaSliderValue_ = 0.9;
    QString qaMethodValue_;
    QString qcMethodValue_;
    bool isLastShot_ = false;
    bool isMaskExtended_ = false;
    bool isWhiteImageRequested_ = false;
    bool isFilmCurveMissing_ = false;
    QString errorExtractFilmCurve_;
    QString deltaEStatistics_;

    // The three figures of the last statistics text, kept so the text can
    // follow the verdict.
    double lastQ10_ = 0, lastMean_ = 0, lastQ90_ = 0;
    // Counts shots put on show, so a target selection can tell whether it showed one.
    int shotsShown_ = 0;
    bool collectingStatistics_ = false;
};
