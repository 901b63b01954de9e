// What the chart item does when a shot of the bound job has loaded: the
// chart model is prepared, the shot turned and the grid placed, and the
// controller moves on to the next target or to the profiling stage.
#include "views/CppImageWidget.h"

#include "app/k4_Application.h"
#include "app/k4_Settings.h"
#include "charts/PatchGrid.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "views/ombrelQtChartHostIF.h"
#include "jobs/ProfileKindTag.h"
#include "jobs/TargetDescription.h"
#include "jobs/k4_Job.h"
#include "views/k4_ImagePatchGridWidget.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTransform>

using namespace chartplacement;

bool CppImageWidget::isRenderedChart() const
{
    if (!job_)
        return false;
    const QString productData = k4_Application::getProductDataPath();
    return !productData.isEmpty() && job_->chartImagePath(-1).contains(productData);
}

void CppImageWidget::catchImageUnreadable(const QString& path)
{
    if (ombrelQtChartHostIF* h = host())
        h->alertCritical(tr("Error loading image"),
                         tr("\"%1\" could not be read: it is no picture the program opens (a camera raw file, "
                            "TIFF, JPEG or PNG), or the file is damaged.")
                             .arg(QFileInfo(path).fileName()));
}

void CppImageWidget::catchImageLoaded(bool ok, const QString& missingFilmCurve)
{
    if (!ok || !job_)
        return;
    ombrelQtChartHostIF* h = host();
    if (!job_->prepareCurrentTarget() && h)
        h->alertWarning(tr("Error loading Job"), tr("Error, either targetdefinition or reference data are malformed"));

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
    missedCorners_.clear();
    grid->setUpdatesHeld(true);
    grid->requestFit();
    loadShotImage(0);

    const TargetDescription* description = job_->currentTarget();
    const bool fewPatches = description && isFewPatchChart(*description);
    const bool chartData = job_->isChartImageFileIcc() || job_->isChartImageFileTxt();
    double bestScore = -1;
    const int angle = searchRotation(rendered || fewPatches || chartData, [&](int candidate) {
        if (!gridWidget_)
            return -1.0;
        gridWidget_->setRotationAngle(candidate);
        float score = -1;
        placeGrid(&score);
        qDebug() << "rotation" << candidate << "score" << score;
        if (score >= 0 && (bestScore < 0 || score < bestScore))
            bestScore = score;
        return double(score);
    });
    if (!gridWidget_ || !job_)
        return;
    grid->setRotationAngle(angle);
    shotRotations_[shot_] = grid->rotationAngle();
    placeGrid(nullptr);
    warnWhenChartMissed(bestScore);
    setImageProfileFromJob();
    // Releasing repaints once when anything asked meanwhile.
    grid->setUpdatesHeld(false);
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
    lastPlacement_ = Placement::Known;
    if (!rendered && job_->loadGridTagFile(angle)) {
        grid->doMeasurement(score);
        return;
    }

    QPixmap pixmap = job_->chartNormalizedPixmap();
    if (pixmap.isNull())
        pixmap = job_->chartPixmap();
    if (pixmap.isNull())
        return;

    // The finder searches a picture of about 500 pixels, turned as the view turns the shot.
    const QSize pictureSize = pixmap.size();
    const QSize searchSz = searchSize(pictureSize);
    const QTransform scaleThenTurn =
        QTransform::fromScale(double(searchSz.width()) / pictureSize.width(),
                              double(searchSz.height()) / pictureSize.height()) *
        QTransform().rotate(angle);
    QImage searchPicture = pixmap.toImage().transformed(scaleThenTurn, Qt::FastTransformation);

    // The cache keeps corners in the frame of 0 or 90 degrees; the frames
    // half a turn on see them turned.
    const int key = angle % 180;
    const bool halfTurned = angle >= 180;
    CornerFractions corners;
    const auto cached = cornerCache_.constFind(key);
    if (cached != cornerCache_.constEnd()) {
        corners = halfTurned ? turnedHalfway(*cached) : *cached;
    } else {
        bool found = true;
        corners = freshCorners(searchPicture, rendered, pictureSize, found);
        cornerCache_.insert(key, halfTurned ? turnedHalfway(corners) : corners);
        if (!found)
            missedCorners_.insert(key);
    }
    if (usesChartFinder(rendered))
        lastPlacement_ = missedCorners_.contains(key) ? Placement::Missed : Placement::Found;

    const RawImage* raw = job_->chartRawImage();
    PatchGrid* patchGrid = job_->currentPatchGrid();
    if (raw && raw->isAllocated() && patchGrid) {
        const QSize rawSize(int(raw->width()), int(raw->height()));
        QPoint points[4];
        for (size_t i = 0; i < 4; ++i)
            points[i] = cornerPixel(corners[i], rawSize, searchPicture.size(), searchSz);
        // The grid lives in the frame of the turned shot.
        patchGrid->setSize(grid->turnedPixmapSize());
        patchGrid->setCorners(points[0], points[1], points[2], points[3]);
    }
    grid->doMeasurement(score);
}

bool CppImageWidget::usesChartFinder(bool rendered) const
{
    const TargetDescription* description = job_ ? job_->currentTarget() : nullptr;
    return description && !rendered && !isFewPatchChart(*description) && !job_->isChartImageFileIcc()
        && !job_->isChartImageFileTxt();
}

// A finder that found nothing, or a grid whose patches match no reference
// in any turn (the live preview's delta-E stays high), has not put the grid
// on the chart: the user places it by hand, and is told so.
void CppImageWidget::warnWhenChartMissed(double bestScore)
{
    ombrelQtChartHostIF* h = host();
    const bool missed = lastPlacement_ == Placement::Missed
        || (lastPlacement_ == Placement::Found && bestScore >= chartplacement::kGoodScore);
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

CornerFractions CppImageWidget::freshCorners(QImage& searchPicture, bool rendered, const QSize& pictureSize,
                                             bool& finderFound)
{
    finderFound = true;
    const TargetDescription* description = job_ ? job_->currentTarget() : nullptr;
    if (!description)
        return fallbackCorners();
    if (rendered)
        return renderedChartCorners(*description, pictureSize);
    if (isFewPatchChart(*description))
        return fewPatchCorners();
    if (job_->isChartImageFileIcc() || job_->isChartImageFileTxt())
        return chartDataCorners(description->columns, description->rows);
    CornerFractions found;
    if (findCorners(searchPicture, description->rows, description->columns, found) && finderCornersPlausible(found))
        return found;
    qDebug() << "chart not found, grid placed at 10 % .. 90 %";
    finderFound = false;
    return fallbackCorners();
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
