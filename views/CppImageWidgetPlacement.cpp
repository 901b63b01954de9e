// What the chart item does when a shot of the bound job has loaded: the
// chart model is prepared, the shot turned and the grid placed, and the
// controller moves on to the next target or to the profiling stage.
#include "views/CppImageWidget.h"

#include "app/Config.h"
#include "app/k4_Application.h"
#include "app/k4_Settings.h"
#include "charts/ChartSearch.h"
#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "views/ombrelQtChartHostIF.h"
#include "jobs/ProfileKindTag.h"
#include "jobs/TargetDescription.h"
#include "jobs/k4_Job.h"
#include "views/k4_ImagePatchGridWidget.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTransform>

#include <vector>

using namespace chartplacement;

namespace {

// At most this many of the search's placements are laid on the shot and
// measured.
constexpr size_t kMostPlacementsTried = 4;

} // namespace

bool CppImageWidget::isRenderedChart() const
{
    if (!job_)
        return false;
    const QString productData = k4_Application::getProductDataPath();
    return !productData.isEmpty() && job_->chartImagePath(-1).contains(productData);
}

void CppImageWidget::catchImageUnreadable(const QString& path, const QString& problem)
{
    ombrelQtChartHostIF* h = host();
    if (!h)
        return;
    const QString name = QFileInfo(path).fileName();
    if (!problem.isEmpty())
        h->alertCritical(tr("Error loading image"), tr("\"%1\" could not be read: %2.").arg(name, problem));
    else
        h->alertCritical(tr("Error loading image"),
                         tr("\"%1\" could not be read: it is no picture the program opens (a camera raw file, "
                            "TIFF, JPEG or PNG), or the file is damaged.")
                             .arg(name));
}

void CppImageWidget::catchImageLoaded(bool ok, const QString& missingFilmCurve)
{
    if (!ok || !job_)
        return;
    ombrelQtChartHostIF* h = host();
    if (!job_->prepareCurrentTarget() && h) {
        const QString refusal = job_->referenceRefusal();
        h->alertWarning(tr("Error loading Job"), refusal.isEmpty()
                                                     ? tr("Error, either targetdefinition or reference data are malformed")
                                                     : refusal);
    }

    const bool rendered = isRenderedChart();
    if (rendered) {
        if (h) {
            h->setCurrentReference(QFileInfo(job_->currentReferenceFilePath()).fileName());
            h->makeReferencesUIList();
        }
    } else if (gridWidget_) {
        gridWidget_->setShowSignalPatchColors(k4_Settings::instance()->getShowSignalPatchColors());
    }

    const RawImage* white = job_ ? job_->whiteRawImage() : nullptr;
    if (job_ && job_->expertSettings()->isShadingOn() && !(white && white->isAllocated())) {
        isWhiteImageRequested_ = true;
        emit signalIsWhiteImageRequestedChanged();
        return;
    }

    if (missingFilmCurve.isEmpty())
        placeGridOnLoadedShot(rendered);

    if (h && !h->selectNextTarget4Drop()) {
        isLastShot_ = true;
        prepareProfilingStage();
    }
    emit signalIsLastShotChanged();

    if (!missingFilmCurve.isEmpty()) {
        isFilmCurveMissing_ = true;
        emit signalIsFilmCurveMissingChanged();
    }
}

void CppImageWidget::catchWhiteLoaded(bool ok)
{
    isWhiteImageRequested_ = false;
    emit signalIsWhiteImageRequestedChanged();
    if (ok)
        catchImageLoaded(true, QString());
}

void CppImageWidget::catchC1TifLoaded(int code)
{
    if (code != 0)
        catchErrorExtractFilmCurve(code);
    else
        catchImageLoaded(true, QString());
}

void CppImageWidget::catchErrorExtractFilmCurve(int code)
{
    QString text;
    switch (code) {
    case 1:
        text = tr("Could not read the Capture One TIFF!");
        break;
    case 2:
        text = tr("File is not a Capture One TIFF!");
        break;
    case 3:
        text = tr("File is from wrong camera!");
        break;
    case 4:
        text = tr("File has wrong aspect ratio!");
        break;
    default:
        return;
    }
    errorExtractFilmCurve_ = text;
    emit signalErrorExtractFilmCurveChanged();
}

void CppImageWidget::placeGridOnLoadedShot(bool rendered)
{
    if (!gridWidget_ || !job_)
        return;
    k4_ImagePatchGridWidget* grid = gridWidget_.get();
    cornerCache_.clear();
    grid->setUpdatesHeld(true);
    grid->requestFit();
    loadShotImage(0);

    if (usesChartFinder(rendered)) {
        searchAndPlace();
    } else {
        // What is known of the chart places it upright.
        lastPlacement_ = Placement::Known;
        grid->setRotationAngle(0);
        placeGrid(nullptr);
    }
    if (!gridWidget_ || !job_)
        return;
    shotRotations_[shot_] = grid->rotationAngle();
    concludePlacement();
    setImageProfileFromJob();
    // Releasing repaints once when anything asked meanwhile.
    grid->setUpdatesHeld(false);
}

QPixmap CppImageWidget::searchedPixmap() const
{
    if (!job_)
        return QPixmap();
    const QPixmap normalized = job_->chartNormalizedPixmap();
    return normalized.isNull() ? job_->chartPixmap() : normalized;
}

// A placement stored for the shot (the user's, or one found before) is used
// as it is. Otherwise the chart is searched for in the shot, and each
// placement the search offers is laid on the shot turned so the chart
// stands upright, checked as placed and scored by the live preview; the
// best that passes is kept, and the cache holds it for both frames so the
// grid stays on the chart when the user turns the view.
void CppImageWidget::searchAndPlace()
{
    k4_ImagePatchGridWidget* grid = gridWidget_.get();
    for (int angle : {0, 90, 180, 270}) {
        if (job_->loadGridTagFile(angle)) {
            lastPlacement_ = Placement::Known;
            grid->setRotationAngle(angle);
            placeGrid(nullptr);
            return;
        }
    }
    // A tag file no turn could read describes another picture; the grids
    // measured on trial below may be stored there too. Only the placement
    // kept is.
    const QString tagFile = Config::instance()->getRstFilePath(job_->chartImagePath(-1));
    QFile::remove(tagFile);

    const QImage shot = searchedPixmap().toImage();
    const std::vector<ChartCellFacts> orders = referenceOrders();
    const std::vector<std::pair<ChartFit, size_t>> fits = searchShot(shot, orders);

    std::vector<TriedPlacement> tried;
    std::vector<size_t> triedFit;
    for (size_t i = 0; i < fits.size() && tried.size() < kMostPlacementsTried; ++i) {
        const ChartFit& fit = fits[i].first;
        const ChartCellFacts& facts = orders[fits[i].second];
        TriedPlacement t;
        t.angle = uprightAngle(fit.corners);
        const CornerFractions corners = cornersInFrame(fit.gridCorners, t.angle, shot.size());
        if (!finderCornersPlausible(corners))
            continue;
        grid->setRotationAngle(t.angle);
        setGridCorners(corners);
        float score = -1;
        grid->doMeasurement(&score);
        if (!gridWidget_ || !job_)
            return;
        t.score = score;
        PatchGrid* patchGrid = job_->currentPatchGrid();
        t.passed = patchGrid &&
                   judgePlacedGrid(*patchGrid, turnedFrame(t.angle, shot.size()), fit.picture, fit.reduction, facts)
                       .found;
        qDebug() << "placement at" << t.angle << "score" << score << (t.passed ? "passed" : "failed");
        tried.push_back(t);
        triedFit.push_back(i);
        if (!worthTryingOn(t))
            break;
    }

    QFile::remove(tagFile);
    const int chosen = choosePlacement(tried);
    if (chosen < 0) {
        qDebug() << "chart not found, grid placed at 10 % .. 90 %";
        lastPlacement_ = Placement::Missed;
        grid->setRotationAngle(0);
        cornerCache_.insert(0, fallbackCorners());
        cornerCache_.insert(90, fallbackCorners());
        placeGrid(nullptr);
        QFile::remove(tagFile);
        return;
    }
    const int angle = tried[size_t(chosen)].angle;
    lastPlacement_ = Placement::Found;
    cacheFoundChart(fits[triedFit[size_t(chosen)]].first, angle, shot.size());
    grid->setRotationAngle(angle);
    placeGrid(nullptr);
    if (job_)
        job_->saveGridTagFile(angle);
}

std::vector<std::pair<ChartFit, size_t>> CppImageWidget::searchShot(const QImage& shot,
                                                                    const std::vector<ChartCellFacts>& orders)
{
    std::vector<std::pair<ChartFit, size_t>> fits;
    std::vector<std::vector<ChartFit>> found = searchChartOrders(shot, orders);
    for (size_t k = 0; k < found.size(); ++k)
        for (ChartFit& fit : found[k])
            fits.emplace_back(std::move(fit), k);
    std::stable_sort(fits.begin(), fits.end(), [](const auto& a, const auto& b) {
        return a.first.patchesSeen - a.first.patchesBeyond > b.first.patchesSeen - b.first.patchesBeyond;
    });
    return fits;
}

// The frame the chart stands upright in keeps each cell on its patch, and
// so does the frame a quarter turn clockwise from it; the frames half a
// turn from those see the grid turned with the picture, as the cache has
// always turned them (a user turns a chart taken the wrong way up so).
void CppImageWidget::cacheFoundChart(const ChartFit& fit, int angle, const QSize& shotSize)
{
    for (int frame : {angle, (angle + 90) % 360}) {
        const CornerFractions corners = cornersInFrame(fit.gridCorners, frame, shotSize);
        cornerCache_.insert(frame % 180, frame >= 180 ? turnedHalfway(corners) : corners);
    }
}

// The chart's facts with its reference as the file gives it and, for a
// chart whose data run column by column, as reordered by its field order:
// the live preview tries both, and so does the search. The target is left
// in the order the grid view had.
std::vector<ChartCellFacts> CppImageWidget::referenceOrders()
{
    std::vector<ChartCellFacts> orders;
    Target* model = job_ ? job_->currentTargetData() : nullptr;
    const TargetDescription* description = job_ ? job_->currentTarget() : nullptr;
    if (!model || !description)
        return {ChartCellFacts()};
    const bool reorders = description->field_order == QLatin1String("TLR") ||
                          description->field_order == QLatin1String("TRR");
    if (!reorders)
        return {ChartCellFacts::fromTarget(*model)};
    for (bool reordered : {false, true}) {
        job_->loadTargetData(reordered);
        orders.push_back(ChartCellFacts::fromTarget(*model));
    }
    job_->loadTargetData(gridWidget_ && gridWidget_->isReferenceReversed());
    return orders;
}

void CppImageWidget::placeGrid(float* score)
{
    if (score)
        *score = -1;
    if (!job_ || !gridWidget_)
        return;
    k4_ImagePatchGridWidget* grid = gridWidget_.get();
    const int angle = grid->rotationAngle();
    const bool rendered = isRenderedChart();
    // The grid lives in the frame of the turned shot, a stored one too (the
    // tag file keeps that frame's size).
    if (PatchGrid* patchGrid = job_->currentPatchGrid())
        patchGrid->setSize(grid->turnedPixmapSize());
    if (!rendered && job_->loadGridTagFile(angle)) {
        grid->doMeasurement(score);
        return;
    }
    const QPixmap pixmap = searchedPixmap();
    if (pixmap.isNull())
        return;

    // The cache keeps corners in the frame of 0 or 90 degrees; the frames
    // half a turn on see them turned.
    const int key = angle % 180;
    const bool halfTurned = angle >= 180;
    CornerFractions corners;
    const auto cached = cornerCache_.constFind(key);
    if (cached != cornerCache_.constEnd()) {
        corners = halfTurned ? turnedHalfway(*cached) : *cached;
    } else {
        corners = freshCorners(rendered, pixmap.size());
        cornerCache_.insert(key, halfTurned ? turnedHalfway(corners) : corners);
    }
    setGridCorners(corners);
    grid->doMeasurement(score);
}

void CppImageWidget::setGridCorners(const CornerFractions& corners)
{
    const QPixmap pixmap = searchedPixmap();
    const RawImage* raw = job_ ? job_->chartRawImage() : nullptr;
    PatchGrid* patchGrid = job_ ? job_->currentPatchGrid() : nullptr;
    if (!gridWidget_ || pixmap.isNull() || !raw || !raw->isAllocated() || !patchGrid)
        return;
    // Fractions of the shot as the view turns it become pixels of the raw
    // image turned the same way, carried through the proportions of the
    // picture the finder of runs searches (the shot's, to within a pixel).
    const int angle = gridWidget_->rotationAngle();
    const QSize searchSz = searchSize(pixmap.size());
    const QSize searched = angle % 180 == 0 ? searchSz : searchSz.transposed();
    const QSize rawSize(int(raw->width()), int(raw->height()));
    QPoint points[4];
    for (size_t i = 0; i < 4; ++i)
        points[i] = cornerPixel(corners[i], rawSize, searched, searchSz);
    // The grid lives in the frame of the turned shot.
    patchGrid->setSize(gridWidget_->turnedPixmapSize());
    patchGrid->setCorners(points[0], points[1], points[2], points[3]);
}

bool CppImageWidget::usesChartFinder(bool rendered) const
{
    const TargetDescription* description = job_ ? job_->currentTarget() : nullptr;
    return description && !rendered && !isFewPatchChart(*description) && !job_->isChartImageFileIcc()
        && !job_->isChartImageFileTxt();
}

// The one place the placement of a newly loaded shot ends: the grid lies
// where a stored placement or what is known of the chart puts it, or on
// the chart the search found and the check passed; otherwise the chart was
// not found, the grid waits at the stand-in corners and the user is told,
// to place it by hand.
void CppImageWidget::concludePlacement()
{
    ombrelQtChartHostIF* h = host();
    const bool missed = lastPlacement_ == Placement::Missed;
    setGridPlaced(!missed);
    if (!missed || !h || !job_)
        return;
    const TargetDescription* description = job_->currentTarget();
    h->alertWarning(tr("Chart not found"),
                    tr("The %1 was not found in \"%2\". Drag the grid's corners onto the chart's outer patches, "
                       "or drop a shot that shows the whole chart.")
                        .arg(description ? description->name : tr("chart"),
                             QFileInfo(job_->chartImagePath(-1)).fileName()));
}

void CppImageWidget::setGridPlaced(bool placed)
{
    if (!job_)
        return;
    if (placed)
        unplacedGrids_.remove(job_->chartImagePath(-1));
    else
        unplacedGrids_.insert(job_->chartImagePath(-1));
}

CornerFractions CppImageWidget::freshCorners(bool rendered, const QSize& pictureSize)
{
    const TargetDescription* description = job_ ? job_->currentTarget() : nullptr;
    if (!description)
        return fallbackCorners();
    if (rendered)
        return renderedChartCorners(*description, pictureSize);
    if (isFewPatchChart(*description))
        return fewPatchCorners();
    if (job_->isChartImageFileIcc() || job_->isChartImageFileTxt())
        return chartDataCorners(description->columns, description->rows);
    // A frame the search has not laid yet (a stored placement the user
    // turns): the chart is searched for now, and a chart not found leaves
    // the grid where the user places it by hand.
    const QImage shot = searchedPixmap().toImage();
    const std::vector<std::pair<ChartFit, size_t>> fits = searchShot(shot, referenceOrders());
    if (fits.empty() || !gridWidget_)
        return fallbackCorners();
    const ChartFit& fit = fits.front().first;
    cacheFoundChart(fit, uprightAngle(fit.corners), shot.size());
    const int angle = gridWidget_->rotationAngle();
    const auto cached = cornerCache_.constFind(angle % 180);
    if (cached == cornerCache_.constEnd())
        return fallbackCorners();
    return angle >= 180 ? turnedHalfway(*cached) : *cached;
}

void CppImageWidget::prepareProfilingStage()
{
    ombrelQtChartHostIF* h = host();
    if (!job_ || !h)
        return;
    h->setProfileNameTag(profileKindTag(*job_));
    h->setProfileName(job_->profileName(), job_->profileNamePrefix().length());
    if (!job_->targets().empty() && job_->targets().front())
        h->selectTarget4Profiling(0);
    const TargetDescription* description = job_ ? job_->currentTarget() : nullptr;
    if (description && description->ReferenceData.isEmpty())
        h->alertCritical(tr("Error"), tr("No Reference Data in job, Reference Path") + QStringLiteral(" = ") +
                                          description->referenceFile);
}

// --- Shots ---------------------------------------------------------------------------------

void CppImageWidget::loadShotImage(int illuminantKey)
{
    if (!gridWidget_ || !job_)
        return;
    gridWidget_->setTemperature(tSRO_ColorimetryIF::illuminantTemperature(illuminantKey));
    const QPixmap chart = job_->chartPixmap();
    const QPixmap pretty = job_->chartNormalizedPixmap();
    gridWidget_->setPixmap(chart.isNull() ? nullptr : &chart, job_->chartRawImage(),
                           pretty.isNull() ? nullptr : &pretty, job_->whiteRawImage());
    ++shotsShown_;
    update();
}

void CppImageWidget::selectShot(const QString& shot, int illuminantKey)
{
    shot_ = shot;
    const size_t slot = illuminantKey == 2 ? 1 : 0;
    if (slot < histograms_.size()) {
        currentHistogram_ = histograms_[slot].get();
        if (currentHistogram_)
            catchStatistics(histogramQuantile(*currentHistogram_, 0.1), histogramMedian(*currentHistogram_),
                            histogramQuantile(*currentHistogram_, 0.9));
    }
    applyShotRotation();
    loadShotImage(illuminantKey);
}

void CppImageWidget::applyShotRotation()
{
    const auto stored = shotRotations_.constFind(shot_);
    if (gridWidget_ && stored != shotRotations_.constEnd())
        gridWidget_->setRotationAngle(*stored);
}

void CppImageWidget::resetRuntime(bool keepRotations)
{
    isLastShot_ = false;
    isWhiteImageRequested_ = false;
    isFilmCurveMissing_ = false;
    shots_.clear();
    clearPerShotStatistics();
    if (!keepRotations) {
        unplacedGrids_.clear();
        shotRotations_.clear();
        if (gridWidget_)
            gridWidget_->setRotationAngle(0);
    }
    setImageProfileFromJob();
    if (gridWidget_)
        gridWidget_->setDefaultMatch(nullptr, nullptr, 0);
}
