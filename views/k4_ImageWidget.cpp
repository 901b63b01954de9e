/*
 * Turns, scales and colour-converts a chart shot and paints it at a movable offset, and reads
 * pixel values back out of the same cached pictures. New pixmaps are copied and flagged, and the
 * next paint() fits the scale if asked, rebuilds the display image and resamples the raw pixels to
 * the same size, so that one coordinate serves both. The converted views hang off that display
 * image: a null QImage means "not made yet", and its getter fills it through the matching colour
 * match. Whatever changes a view's input therefore has to clear that view. The mutex is not
 * recursive, so helpers called under it must not lock it again.
 */
#include "views/k4_ImageWidget.h"

#include "views/DisplayProfile.h"
#include "views/QcEvaluationContext.h"
#include "views/ShotPixels.h"
#include "views/VectorRegisterState.h"
#include "views/k4_ChartViewJobIF.h"

#include "app/k4_Settings.h"
#include "charts/Target.h"
#include "framework/tSRO_ColorImage.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ColorSpaces.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "jobs/RawImage.h"
#include "jobs/k4_jobExpertSettingsIF.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

using MatchPtr = std::unique_ptr<tSRO_ColorMatchIF>;
using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;

// Display matches go relative colorimetric with both black points measured.
MatchPtr displayMatch(const tSRO_ColorProfileIF* source, const tSRO_ColorProfileIF* destination)
{
    // A missing profile gives no match instead of a failure; the rest of the class reads a null
    // match as "leave this conversion out".
    if (!source || !destination)
        return nullptr;
    return MatchPtr(tSRO_createColorMatch(source, destination, tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
}

// Rotating about the origin moves the picture to negative coordinates: at 90 degrees a 400x300
// pixmap lands on x from -300 to 0. QPixmap::trueMatrix adds the shift that brings the bounding
// box back to (0, 0).
QTransform turn(int angle, const QSize& size)
{
    QTransform rotation;
    rotation.rotate(angle);
    return QPixmap::trueMatrix(rotation, size.width(), size.height());
}

// The pixmap turned by `angle` over the view's background, then scaled
// smoothly to its turned size times `scale` (each side rounded).
QImage turnedAndScaled(const QPixmap& pixmap, int angle, double scale)
{
    const QTransform t = turn(angle, pixmap.size());
    // The bounding box of the turned pixmap: 400x300 at 90 degrees becomes 300x400, and a scale of
    // 0.5 then gives 150x200.
    const QSize turned = t.mapRect(QRect(QPoint(0, 0), pixmap.size())).size();
    QImage image(turned, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(k4_ImageWidget::kBackground);
    {
        // The inner block ends the painter before the image is read for scaling.
        QPainter painter(&image);
        painter.setTransform(t);
        painter.drawPixmap(0, 0, pixmap);
    }
    const QSize scaled(qRound(turned.width() * scale), qRound(turned.height() * scale));
    // A very thin pixmap can round away: 5 pixels at scale 0.05 are 0.25, which rounds to 0. The
    // caller then gets a null image, the same as for no picture.
    if (scaled.isEmpty())
        return QImage();
    return image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// R, G, B on 0..1 averaged over the square around p, clamped into the image.
QVector<double> averageRgb(const QImage& image, const QPoint& p, int radius)
{
    // The image must hold 32 bits per pixel and must not be empty, since std::clamp needs an upper
    // bound of at least 0. The caller checks this through pointInside().
    radius = std::max(radius, 0);
    double sum[3] = {0, 0, 0};
    // Positions beyond the edge repeat the border pixel, so the number of samples stays fixed.
    // With radius 1 at the top left corner the corner pixel counts four times, its two neighbours
    // twice each and the diagonal one once: 9 samples. The 64-bit counters keep point plus radius
    // from overflowing.
    for (int64_t j = int64_t(p.y()) - radius; j <= int64_t(p.y()) + radius; ++j) {
        const int y = int(std::clamp<int64_t>(j, 0, image.height() - 1));
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int64_t i = int64_t(p.x()) - radius; i <= int64_t(p.x()) + radius; ++i) {
            const QRgb px = row[std::clamp<int64_t>(i, 0, image.width() - 1)];
            sum[0] += qRed(px);
            sum[1] += qGreen(px);
            sum[2] += qBlue(px);
        }
    }
    // Samples times 255, which averages and normalises in one division: radius 1 gives 9 * 255 =
    // 2295.
    const double n = double(2 * int64_t(radius) + 1) * double(2 * int64_t(radius) + 1) * 255.0;
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

} // namespace

// What one conversion needs besides the match. The pointers are borrowed, from the job and from
// shotWhite_, so the struct is filled afresh for each conversion and must not be kept. The
// defaults stand for "change nothing".
struct k4_ImageWidget::ConversionInputs {
    bool useChannelFactors = false;
    std::array<double, 3> channelFactors{1, 1, 1};
    tSRO_BezierLut* lut = nullptr;
    tSRO_Spline1* spline = nullptr;
    double factor = 1.0;
    const double* whiteBalance = nullptr; // a DCP's camera white
};

k4_ImageWidget::k4_ImageWidget(QQuickItem* parent) : QckWidget(parent)
{
    // A QQuickItem takes no mouse buttons, hover events or drops until told to; the handlers below
    // depend on these three settings.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setFlag(QQuickItem::ItemAcceptsDrops, true);
}

// Defined here because the header only forward-declares the classes its unique_ptr members own,
// and deleting them needs the full types.
k4_ImageWidget::~k4_ImageWidget() = default;

// --- Repaint state and simple setters --------------------------------------

void k4_ImageWidget::setChannelFactor(int index, double value)
{
    // Negative indexes are ignored as well; the check comes before the cast to size_t, which would
    // turn them into huge ones.
    if (index >= 0 && index < 3)
        channelFactors_[size_t(index)] = value;
}

std::optional<std::array<double, 3>> k4_ImageWidget::imageRGBFactorValues() const
{
    if (imageRGBFactor_.size() != 3)
        return std::nullopt;
    return std::array<double, 3>{imageRGBFactor_[0], imageRGBFactor_[1], imageRGBFactor_[2]};
}

QSize k4_ImageWidget::pixmapSize()
{
    QMutexLocker lock(&mutex_);
    return pixmap_ ? pixmap_->size() : QSize();
}

QSize k4_ImageWidget::turnedPixmapSize()
{
    QMutexLocker lock(&mutex_);
    if (!pixmap_ || pixmap_->isNull())
        return QSize();
    return turn(rotationAngle_, pixmap_->size()).mapRect(QRect(QPoint(0, 0), pixmap_->size())).size();
}

void k4_ImageWidget::setDefaultRGBProfilePath(const QString& path)
{
    if (path != defaultRGBProfilePath_)
        defaultRGBProfilePath_ = path;
}

// The view owns the clones and the caller keeps its own matches. The saved pair is separate from
// the live quick matches: forgetQuickPreview() leaves it in place.
void k4_ImageWidget::setDefaultMatch(const tSRO_ColorMatchIF* matchToDefault, const tSRO_ColorMatchIF* matchToMonitor,
                                     double deltaE)
{
    savedQuickToDefaultMatch_.reset(tSRO_cloneColorMatch(matchToDefault));
    savedQuickToMonitorMatch_.reset(tSRO_cloneColorMatch(matchToMonitor));
    savedQuickDeltaE_ = deltaE;
}

void k4_ImageWidget::setMoveImage(const QPoint& distance)
{
    // A zero distance changes nothing on screen. Otherwise only the offset moves, so no cached
    // picture has to be rebuilt.
    if (distance.isNull() || !imageMovable_)
        return;
    imageOffset_ += distance;
    repaintNow();
}

void k4_ImageWidget::setImageRGBFactor(const QVector<double>& factors)
{
    // The factors are stored as given, whatever their number; imageRGBFactorValues() checks for
    // three. conversionInputs() does not read them, it takes channelFactors_.
    if (factors != imageRGBFactor_)
        imageRGBFactor_ = factors;
    if (imageToDefaultMatch_ || imageToMonitorMatch_)
        requestRepaint();
}

void k4_ImageWidget::setTemperature(double temperature)
{
    if (imageProfile_)
        imageProfile_->setTargetTemperature(temperature);
    if (!imageToDefaultMatch_ && !imageToMonitorMatch_)
        return;
    for (tSRO_ColorMatchIF* match : {imageToDefaultMatch_.get(), imageToMonitorMatch_.get()})
        if (match)
            match->setSourceTargetTemperature(temperature);
    requestRepaint();
}

// --- Profiles and matches --------------------------------------------------

void k4_ImageWidget::setShotWhite(const std::optional<std::array<double, 3>>& white)
{
    // Two empty optionals compare equal, so clearing a white that was never set costs no
    // conversion.
    if (white == shotWhite_)
        return;
    shotWhite_ = white;
    // The white is already worked into the converted pixels, so a kept view would go on showing
    // the old balance.
    clearImageViews();
    requestRepaint();
}

// The pointer leads into shotWhite_ and holds only until the next setShotWhite(). Callers fetch it
// again for each conversion.
const double* k4_ImageWidget::dcpWhiteBalance() const
{
    return shotWhite_ && imageProfile_ && imageProfile_->isDCP() ? shotWhite_->data() : nullptr;
}

void k4_ImageWidget::clearImageViews()
{
    imageMonitorView_ = QImage();
    imageDefaultView_ = QImage();
}

void k4_ImageWidget::clearQuickViews()
{
    // Slot 1 holds the shading-corrected view, slot 0 the uncorrected one.
    for (int i = 0; i < 2; ++i) {
        quickDefaultViews_[i] = QImage();
        quickMonitorViews_[i] = QImage();
    }
}

void k4_ImageWidget::dropQuickMatches()
{
    quickToDefaultMatch_.reset();
    quickToMonitorMatch_.reset();
}

void k4_ImageWidget::forgetQuickPreview()
{
    clearQuickViews();
    dropQuickMatches();
    // Views and matches are gone, so whoever refreshes the preview has to build a new one. Putting
    // quickDeltaE_ back to the limit keeps the next preview from being measured against the one
    // just dropped.
    quickProfileDirty_ = true;
    quickDeltaE_ = kNoPreviewDeltaE;
}

void k4_ImageWidget::setQuickMatches(std::unique_ptr<tSRO_ColorMatchIF> toDefault,
                                     std::unique_ptr<tSRO_ColorMatchIF> toMonitor)
{
    // The cached views were made through the old matches; left in place, the getters would return
    // them and never use the new pair.
    clearQuickViews();
    quickToDefaultMatch_ = std::move(toDefault);
    quickToMonitorMatch_ = std::move(toMonitor);
}

void k4_ImageWidget::clearImageProfile()
{
    clearImageViews();
    // A repaint is needed only if a match was there, because without one the profile had no part
    // in the picture.
    if (imageToDefaultMatch_ || imageToMonitorMatch_) {
        imageToDefaultMatch_.reset();
        imageToMonitorMatch_.reset();
        requestRepaint();
    }
    imageProfile_.reset();
}

void k4_ImageWidget::setImageProfile(const tSRO_ColorProfileIF* profile)
{
    // The qualified name bypasses virtual dispatch, so a subclass override of clearImageProfile()
    // does not run here. The old profile is destroyed before the new one is cloned, so the
    // argument must not be the pointer imageProfile() returned.
    k4_ImageWidget::clearImageProfile();
    if (!profile)
        return;
    imageProfile_.reset(tSRO_cloneProfile(profile));
    if (!imageProfile_)
        return;
    // Two matches from one source: the default RGB profile serves the picker values, the display
    // profile serves the screen. Without a display profile the screen match falls back to the
    // default RGB one, and if that cannot be had either, the match stays null.
    const ProfilePtr defaultRgb(tSRO_createProfileFromPath(defaultRGBProfilePath_));
    imageToDefaultMatch_ = displayMatch(imageProfile_.get(), defaultRgb.get());
    ProfilePtr display(createViewDisplayProfile());
    imageToMonitorMatch_ = displayMatch(imageProfile_.get(), display ? display.get() : defaultRgb.get());
    if (imageToDefaultMatch_ || imageToMonitorMatch_)
        requestRepaint();
}

// --- Job, pixmaps, rotation and scale --------------------------------------

void k4_ImageWidget::setJob(k4_ChartViewJobIF* job)
{
    // The old preview belonged to the previous job. The new job is held as a bare pointer and
    // never deleted here, so it has to outlive its use by the view; null is allowed and means no
    // job.
    forgetQuickPreview();
    job_ = job;
    requestRepaint();
}

void k4_ImageWidget::setPixmap(const QPixmap* pixmap, const RawImage* rawChartImage, const QPixmap* prettyPixmap,
                               const RawImage* rawWhiteImage)
{
    {
        // The lock ends with this block, before the repaint request, because paint() takes the
        // same mutex through fitScale() and rebuildDisplayImage().
        QMutexLocker lock(&mutex_);
        // Remembered before the caches are cleared: paint() compares it with the size of the new
        // picture to decide whether to keep the user's offset.
        if (!displayImage_.isNull())
            lastDisplaySize_ = displayImage_.size();
        rawChartImage_.reset(rawChartImage ? RawImage::clone(rawChartImage) : nullptr);
        rawWhiteImage_.reset(rawWhiteImage ? RawImage::clone(rawWhiteImage) : nullptr);
        // Resampled pixels of the previous shot must not meet the new pixmap; the next rebuild
        // makes them again from the clones.
        transformedChartImage_.reset();
        transformedWhiteImage_.reset();
        pixmap_.reset(pixmap ? new QPixmap(*pixmap) : nullptr);
        prettyPixmap_.reset(prettyPixmap ? new QPixmap(*prettyPixmap) : nullptr);
        clearCachedViews();
        forgetQuickPreview();
        // Virtual, and called with the mutex held, so an override must not call anything that
        // locks it, such as pixmapSize().
        invalidateImage();
    }
    requestRepaint();
}

void k4_ImageWidget::setRotationAngle(int angle)
{
    int a;
    // Brings any angle into 0..359, where % alone would leave negatives negative. For -90: (90 -
    // 1) % 360 = 89 and 359 - 89 = 270; 450 becomes 90. Widening to 64 bits first lets even the
    // smallest int be negated.
    if (angle < 0)
        a = 359 - int((-int64_t(angle) - 1) % 360);
    else
        a = angle % 360;
    if (a == rotationAngle_)
        return;
    rotationAngle_ = a;
    if (job_)
        job_->loadTargetData(false);
    forgetQuickPreview();
    rebuildDisplayImage();
    requestRepaint();
}

bool k4_ImageWidget::applyScale(double scale)
{
    scale = std::clamp(scale, kMinScale, kMaxScale);
    if (scale == scaleFactor_)
        return false;
    // Scales the offset about the item's centre. In an item 800 wide with offset 100, going from 1
    // to 2 gives 400 + 2 * (100 - 400) = -200; image point 300 lies under the centre before and
    // after. The division is sound because scaleFactor_ starts at 1 and is only ever set to
    // clamped values.
    const double k = scale / scaleFactor_;
    const double w = width(), h = height();
    imageOffset_ = QPoint(int(w * 0.5 + k * (imageOffset_.x() - w * 0.5)),
                          int(h * 0.5 + k * (imageOffset_.y() - h * 0.5)));
    scaleFactor_ = scale;
    return true;
}

void k4_ImageWidget::changeScale(double scale)
{
    // At a limit nothing changes: a step up from 4.0 asks for 5.0, is clamped to 4.0 and ends
    // here. If there is no display image yet, the rebuild goes ahead even at the same scale.
    if (!applyScale(scale) && !displayImage_.isNull())
        return;
    rebuildDisplayImage();
    requestRepaint();
}

double k4_ImageWidget::fitScale()
{
    // The turned size is worked out again below instead of calling turnedPixmapSize(), which would
    // lock the same mutex a second time and hang.
    QMutexLocker lock(&mutex_);
    const double w = width(), h = height();
    // Written as negations so that a NaN size also ends here. Without a usable item or pixmap the
    // answer is the neutral 1.0.
    if (!(w > 0) || !(h > 0) || !pixmap_ || pixmap_->isNull())
        return 1.0;
    // The turned pixmap is what must fit, so a shot on its side fits too.
    const QSize ps = turn(rotationAngle_, pixmap_->size()).mapRect(QRect(QPoint(0, 0), pixmap_->size())).size();
    const double pw = ps.width(), ph = ps.height();
    double s = 1.0;
    // Grows in steps until one side reaches the item, and may overshoot by a step. A 400x300
    // pixmap in a 1000x800 item goes 1.25, 1.56, 1.95, 2.44, 3.05 and stops, since 400 * 3.05 is
    // more than 1000.
    if (w > pw) {
        while (h > ph * s) {
            s *= kZoomStep;
            if (!(w > pw * s))
                break;
        }
    }
    // Takes back the overshoot, here from 3.05 to 2.44 (977x732), and is also the whole search for
    // a pixmap larger than the item. The result is not clamped; paint() does that.
    while (pw * s > w || ph * s > h)
        s /= kZoomStep;
    return s;
}

QTransform k4_ImageWidget::imageTransform(bool fromC1Tif)
{
    if (!pixmap_ || pixmap_->isNull())
        return QTransform();
    if (!fromC1Tif)
        return turn(rotationAngle_, pixmap_->size());
    const RawImageIF* chart = job_ ? job_->chartRawImage() : nullptr;
    const RawImageIF* tif = job_ ? job_->c1TifRawImage() : nullptr;
    if (!chart || !tif || chart->type() == RawImageIF::kNone || tif->type() == RawImageIF::kNone ||
        tif->width() == 0 || tif->height() == 0)
        return QTransform();
    // The TIFF brought to the chart's size, then turned with it.
    QTransform rotation;
    rotation.rotate(rotationAngle_);
    // In Qt the left factor applies first, so the scaling works along the TIFF's own axes before
    // the turn. A 3000x2000 TIFF for a 6000x4000 chart is scaled by 2 on both.
    const QTransform m =
        QTransform::fromScale(double(chart->width()) / tif->width(), double(chart->height()) / tif->height()) *
        rotation;
    return QPixmap::trueMatrix(m, int(tif->width()), int(tif->height()));
}

QPointF k4_ImageWidget::mapToItem(const QPoint& p) const
{
    return QPointF(mapToItemX(p.x()), mapToItemY(p.y()));
}

// --- Display image ----------------------------------------------------------

void k4_ImageWidget::clearCachedViews()
{
    // Does not lock; both callers already hold the mutex. The resampled raw pixels are not touched
    // here, so each caller resets them itself.
    displayImage_ = QImage();
    prettyImage_ = QImage();
    shadingImage_ = QImage();
    clearImageViews();
    clearQuickViews();
}

void k4_ImageWidget::rebuildDisplayImage()
{
    // While updates are held, everything stays as it was, including the old caches.
    if (updatesHeld())
        return;
    QMutexLocker lock(&mutex_);
    if (!displayImage_.isNull())
        lastDisplaySize_ = displayImage_.size();
    // Comes before the check for a usable pixmap, so a removed pixmap leaves an empty view and not
    // the previous picture.
    clearCachedViews();
    transformedChartImage_.reset();
    transformedWhiteImage_.reset();
    if (!(scaleFactor_ > 0) || !pixmap_ || pixmap_->isNull())
        return;
    displayImage_ = turnedAndScaled(*pixmap_, rotationAngle_, scaleFactor_);
    if (prettyPixmap_ && !prettyPixmap_->isNull())
        prettyImage_ = turnedAndScaled(*prettyPixmap_, rotationAngle_, scaleFactor_);
    if (displayImage_.isNull())
        return;
    // The raw frames get the same turn, scale and target size as the display image. The pickers
    // rely on this when they use one point for both.
    const QTransform t = turn(rotationAngle_, pixmap_->size());
    if (rawChartImage_)
        transformedChartImage_ = resampleForDisplay(*rawChartImage_, t, scaleFactor_, displayImage_.size());
    if (rawWhiteImage_)
        transformedWhiteImage_ = resampleForDisplay(*rawWhiteImage_, t, scaleFactor_, displayImage_.size());
}

bool k4_ImageWidget::pickerShowsShading()
{
    return k4_Settings::instance()->getPickerValues() % 2 == 0;
}

k4_ImageWidget::ConversionInputs k4_ImageWidget::conversionInputs()
{
    ConversionInputs in;
    if (!job_)
        return in;
    // Without a job the neutral defaults are returned above; from here on each input is set only
    // if the job's state calls for it.
    in.lut = job_->filmCurveLut();
    in.spline = job_->filmCurveSpline();
    const bool rawForC1 = job_->allShotsRaw() && job_->isC1InsteadOfDCP() && !isChartDataFile(job_->chartImagePath());
    const Target* target = job_->currentTargetData();
    // Channel factors need valid values in the target and one of two cases: every shot has a
    // transfer function, or the raw shots are meant for C1.
    if (target && target->hasValidChannelFactors(3) && (job_->allShotsHaveTransferFunction() || rawForC1)) {
        in.useChannelFactors = true;
        in.channelFactors = channelFactors_;
    }
    const k4_jobExpertSettingsIF* expert = job_->expertSettings();
    // The exposure factor applies to raw shots for C1 whatever the expert settings say, and
    // otherwise only to auto exposure on a job whose shots are not all raw. An all-raw DCP job
    // therefore keeps 1.0.
    if ((expert && expert->isAutoExposure() && !job_->allShotsRaw()) || rawForC1)
        in.factor = exposureFactor_;
    in.whiteBalance = dcpWhiteBalance();
    return in;
}

QImage k4_ImageWidget::convertForDisplay(tSRO_ColorMatchIF* match, const ConversionInputs& inputs, bool shading)
{
    // Works on a converted copy, so displayImage_ remains the unconverted source for the other
    // views. Without a match that copy is returned as it is.
    QImage result = displayImage_.convertToFormat(QImage::Format_ARGB32);
    if (!match || result.isNull())
        return result;
    // No raw pixels are held, so the pixmap's own colours go through the match in place. Shading,
    // curve and white balance have no part in this path.
    if (!transformedChartImage_) {
        clearUpperVectorState();
        match->convertQImage(result, result);
        result.reinterpretAsFormat(QImage::Format_RGB32);
        return result;
    }

    RawImage& chart = *transformedChartImage_;
    const tSRO_Signature space = qcDeviceSpace(chart.channels(), imageProfile_.get());
    int channels = tSRO_channelCount(space);
    // A gray profile on a colour shot reads the first channel of each pixel.
    if (channels <= 0 || channels > chart.channels())
        channels = chart.channels();
    const std::unique_ptr<tSRO_ColorImageIF> source = wrapShotPixels(chart, space, channels);
    std::unique_ptr<tSRO_ColorImageIF> white;
    if (shading && transformedWhiteImage_)
        white = wrapShotPixels(*transformedWhiteImage_, space, channels);
    // Division and curve run on this working image, so the resampled shot keeps its own samples
    // for rawPickerValues() and for later conversions.
    const std::unique_ptr<tSRO_ColorImageIF> working(tSRO_createImage(
        int(chart.width()), int(chart.height()), space, tSRO_isNColorSpace(space) ? 8 : 16, channels, 0, false));
    const std::unique_ptr<tSRO_ColorImageIF> view(tSRO_createImageFromQImage(result, sigRGB));
    clearUpperVectorState();
    // On failure the unconverted picture is returned instead of nothing. As it is not null, the
    // getter caches it and does not try again until the view is cleared.
    if (!source || !working || !view || !working->copyAll(source.get()))
        return result;
    // No white level yet: nothing to divide by.
    if (white && whiteLevel_ > 0)
        working->divideByChannel(white.get(), whiteLevel_ / 255.0, whiteChannel_);
    // A factor of 0 or 1 is by itself no reason to run the curve, which is skipped when no other
    // input is set either.
    if (inputs.useChannelFactors || inputs.lut || inputs.spline || (inputs.factor != 0 && inputs.factor != 1))
        working->applyCurve(inputs.useChannelFactors ? inputs.channelFactors.data() : nullptr, inputs.lut,
                            inputs.spline, 0, inputs.factor);
    match->convertImage(working.get(), view.get(), inputs.whiteBalance);
    // Every pixel is opaque: painted as such it is a plain copy.
    result.reinterpretAsFormat(QImage::Format_RGB32);
    return result;
}

// This and the next three getters convert on first use and hand out the cached image afterwards.
// Without a match or a display image they return a null image, which the caller has to expect.
QImage& k4_ImageWidget::imageMonitorView()
{
    if (imageMonitorView_.isNull() && imageToMonitorMatch_ && !displayImage_.isNull())
        imageMonitorView_ = convertForDisplay(imageToMonitorMatch_.get(), conversionInputs(), true);
    return imageMonitorView_;
}

QImage& k4_ImageWidget::imageDefaultView()
{
    if (imageDefaultView_.isNull() && imageToDefaultMatch_ && !displayImage_.isNull())
        imageDefaultView_ = convertForDisplay(imageToDefaultMatch_.get(), conversionInputs(), true);
    return imageDefaultView_;
}

QImage& k4_ImageWidget::quickMonitorView(bool shading)
{
    // Each shading state has its own slot, so switching the picker setting back and forth does not
    // convert again.
    QImage& view = quickMonitorViews_[shading ? 1 : 0];
    if (view.isNull() && quickToMonitorMatch_ && !displayImage_.isNull())
        view = convertForDisplay(quickToMonitorMatch_.get(), conversionInputs(), shading);
    return view;
}

QImage& k4_ImageWidget::quickDefaultView(bool shading)
{
    QImage& view = quickDefaultViews_[shading ? 1 : 0];
    if (view.isNull() && quickToDefaultMatch_ && !displayImage_.isNull())
        view = convertForDisplay(quickToDefaultMatch_.get(), conversionInputs(), shading);
    return view;
}

const QImage& k4_ImageWidget::shadingImage()
{
    if (!shadingImage_.isNull() || !transformedChartImage_ || !transformedWhiteImage_)
        return shadingImage_;
    RawImage& chart = *transformedChartImage_;
    RawImage& white = *transformedWhiteImage_;
    // Dividing pixel by pixel makes sense only for frames of the same shape. On a mismatch the
    // null image is returned, and zoomedImage() falls back to the display image.
    if (chart.width() != white.width() || chart.height() != white.height() || chart.channels() != white.channels())
        return shadingImage_;
    QImage image(int(chart.width()), int(chart.height()), QImage::Format_RGB32);
    if (image.isNull())
        return shadingImage_;
    image.fill(Qt::black);
    // No profile is given, so the space follows from the channel count alone: this picture shows
    // the shot's samples without a colour match.
    const tSRO_Signature space = qcDeviceSpace(chart.channels(), nullptr);
    const std::unique_ptr<tSRO_ColorImageIF> view(tSRO_createImageFromQImage(image, sigRGB));
    const std::unique_ptr<tSRO_ColorImageIF> source = wrapShotPixels(chart, space, chart.channels());
    const std::unique_ptr<tSRO_ColorImageIF> whiteImage = wrapShotPixels(white, space, white.channels());
    std::unique_ptr<tSRO_ColorImageIF> copy(
        tSRO_createImage(int(chart.width()), int(chart.height()), space, 16, chart.channels(), 0, false));
    if (!view || !source)
        return shadingImage_;
    // If no working copy can be made, the shot is shown undivided.
    if (copy && copy->copyAll(source.get())) {
        if (whiteImage && whiteLevel_ > 0)
            copy->divideByChannel(whiteImage.get(), whiteLevel_ / 255.0, whiteChannel_);
        view->copyAllExtend(copy.get());
    } else {
        view->copyAllExtend(source.get());
    }
    shadingImage_ = image;
    return shadingImage_;
}

// --- Paint ------------------------------------------------------------------

void k4_ImageWidget::paint(QPainter* painter)
{
    // Kept for paintImage(), which is told whether the picture has just been rebuilt.
    const bool rebuilt = imageDirty_;
    if (imageDirty_) {
        // The fit comes before the rebuild, which uses scaleFactor_. No lock is taken here because
        // both calls lock for themselves.
        if (fitRequested_) {
            const double s = std::clamp(fitScale(), kMinScale, kMaxScale);
            if (s != scaleFactor_)
                scaleFactor_ = s;
        }
        fitRequested_ = false;
        rebuildDisplayImage();
        // Centres the first picture and one whose size has changed; a shot of the same size keeps
        // the user's offset. In an 800x600 item a 500x400 picture goes to (150, 100), and one 1200
        // wide starts at -200.
        if (!displayImage_.isNull() && (lastDisplaySize_.isEmpty() || lastDisplaySize_ != displayImage_.size()))
            imageOffset_ = QPoint(int((width() - displayImage_.width()) * 0.5),
                                  int((height() - displayImage_.height()) * 0.5));
    }
    paintImage(painter, rebuilt);
    imageDirty_ = false;
}

void k4_ImageWidget::paintImage(QPainter* painter, bool)
{
    painter->fillRect(QRectF(0, 0, width(), height()), QColor::fromRgb(kBackground));
    if (displayImage_.isNull())
        return;
    // The first that exists wins: the shot's own profile, the quick profile, the normalised
    // picture, then the plain one.
    const QImage* view = &displayImage_;
    if (imageToMonitorMatch_)
        view = &imageMonitorView();
    else if (quickToMonitorMatch_)
        view = &quickMonitorView(pickerShowsShading());
    else if (!prettyImage_.isNull())
        view = &prettyImage_;
    painter->drawImage(imageOffset_, *view);
}

// --- Pickers and magnifier ---------------------------------------------------

bool k4_ImageWidget::pointInside(const QImage& image, const QPoint& itemPoint, QPoint& p) const
{
    // p is set even when the answer is false; it is a position in the display image, not in the
    // unscaled pixmap.
    p = itemPoint - imageOffset_;
    return !image.isNull() && image.rect().contains(p);
}

QVector<double> k4_ImageWidget::viewPickerValues(const QPoint& itemPoint, int radius)
{
    const bool shading = pickerShowsShading();
    // Fills the default RGB views first, so that they lead the candidates and the values do not
    // depend on the monitor. The monitor views are taken only if they are already cached.
    imageDefaultView();
    quickDefaultView(shading);
    const QImage* candidates[] = {&imageDefaultView_, &imageMonitorView_, &quickDefaultViews_[shading ? 1 : 0],
                                  &quickMonitorViews_[shading ? 1 : 0], &prettyImage_, &displayImage_};
    const QImage* source = nullptr;
    for (const QImage* c : candidates) {
        if (!c->isNull()) {
            source = c;
            break;
        }
    }
    QPoint p;
    if (!source || !pointInside(*source, itemPoint, p))
        return {};
    return averageRgb(*source, p, radius);
}

QVector<double> k4_ImageWidget::rawPickerValues(const QPoint& itemPoint, int radius)
{
    QPoint p;
    if (!pointInside(displayImage_, itemPoint, p) || !transformedChartImage_)
        return {};
    QVector<double> values = averageShotPixels(*transformedChartImage_, p.x(), p.y(), radius);
    if (!pickerShowsShading() || !transformedWhiteImage_)
        return values;
    const QVector<double> white = averageShotPixels(*transformedWhiteImage_, p.x(), p.y(), radius);
    // Without a white level there is nothing to bring the white frame to.
    if (whiteChannel_ < 0 || whiteChannel_ >= white.size() || !(whiteLevel_ > 0))
        return values;
    // Scales the white sample to the target level and uses this one divisor for all channels. With
    // level 204 (0.8) and a white sample of 0.4, x is 0.5: a value of 0.3 becomes 0.6, and 0.7
    // becomes 1.4 and is capped at 1. A white of 0 leaves the values undivided.
    const double x = white[whiteChannel_] / (whiteLevel_ / 255.0);
    if (x > 0) {
        for (double& v : values)
            v = std::min(v / x, 1.0);
    }
    return values;
}

QImage k4_ImageWidget::zoomedImage(const QPoint& itemPoint, const QSize& size)
{
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(kBackground);
    if (displayImage_.isNull())
        return out;
    const int v = k4_Settings::instance()->getPickerValues();
    const QImage* source = &displayImage_;
    // A match of the shot's own profile overrides the setting. Otherwise 0 and 1 choose the quick
    // or the normalised picture, 2 the shading picture, and any other value the plain display
    // image.
    if (imageToMonitorMatch_) {
        source = &imageMonitorView();
    } else if (quickToMonitorMatch_ && v < 2) {
        source = &quickMonitorView(v % 2 == 0);
    } else if (v < 2) {
        source = prettyImage_.isNull() ? &displayImage_ : &prettyImage_;
    } else if (v == 2) {
        source = &shadingImage();
        if (source->isNull())
            source = &displayImage_;
    }
    // Cuts out display pixels one to one, without enlarging them. For a centre at 200 and a width
    // of 100 the cut covers 150 to 249.
    const QPoint centre = itemPoint - imageOffset_;
    const QImage part =
        source->copy(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
    QPainter painter(&out);
    painter.drawImage(0, 0, part);
    return out;
}

// --- Input -------------------------------------------------------------------

void k4_ImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (pixmap_ && !pixmap_->isNull() && imageMovable_) {
        dragging_ = true;
        lastMousePos_ = event->pos();
        // Accepting the press is what makes Qt send the moves and the release that follow to this
        // item.
        event->accept();
        return;
    }
    QckWidget::mousePressEvent(event);
}

void k4_ImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Checked again on each move, since the pixmap or the permission to move can go away during a
    // drag.
    if (dragging_ && pixmap_ && !pixmap_->isNull() && imageMovable_) {
        imageOffset_ += event->pos() - lastMousePos_;
        // The offset grows by the step since the last event, so the position has to be updated
        // every time or earlier steps would count again.
        lastMousePos_ = event->pos();
        repaintNow();
        return;
    }
    QckWidget::mouseMoveEvent(event);
}

void k4_ImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Tests only the flag, so a drag also ends if the pixmap has gone or moving was switched off
    // meanwhile.
    if (dragging_) {
        dragging_ = false;
        return;
    }
    QckWidget::mouseReleaseEvent(event);
}

void k4_ImageWidget::hoverMoveEvent(QHoverEvent* event)
{
    QckWidget::hoverMoveEvent(event);
}

namespace {

// Looks only at the start of the text, as a quick answer while dragging; dropEvent() parses the
// URL before it takes anything.
bool offersFile(const QMimeData* data)
{
    return data && data->hasText() && data->text().startsWith(QLatin1String("file"));
}

} // namespace

void k4_ImageWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (offersFile(event->mimeData()))
        event->acceptProposedAction();
}

void k4_ImageWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (offersFile(event->mimeData()))
        event->acceptProposedAction();
}

void k4_ImageWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void k4_ImageWidget::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasText())
        return;
    // File managers end the text with a line break.
    const QUrl url(data->text().trimmed());
    if (!url.isLocalFile())
        return;
    event->acceptProposedAction();
    emit signalFileDropped(url.toLocalFile());
}
