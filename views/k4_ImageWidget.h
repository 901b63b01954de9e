#pragma once
// The colour-managed image view of a chart shot: the shot's display pixmap
// turned in steps of 90 degrees, scaled and moved inside the item, shown
// through the shot's own profile or through the live quick profile of the
// patch grid; picker values around a point, the magnifier's picture, and
// local files dropped on it.
//
// The view converts the shot only when a cached view is missing; the caches
// live until the next rebuild, pixmap, job, rotation or profile change. Zoom
// and rotation rebuild from the pixmaps and pixels the view holds.
//
// Everything runs on the GUI thread except paint, which the scene graph may
// call on its render thread while the GUI thread waits; the mutex guards the
// pixmaps, the pixels and the display images between those two.

#include "views/QckWidget.h"

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

#include <array>
#include <memory>
#include <optional>

class RawImage;
class k4_ChartViewJobIF;
class tSRO_BezierLut;
class tSRO_ColorMatchIF;
class tSRO_ColorProfileIF;
class tSRO_Spline1;

class k4_ImageWidget : public QckWidget {
    Q_OBJECT

public:
    // The view's background around and behind the shot.
    static constexpr QRgb kBackground = 0xFF646464; // (100, 100, 100)
    static constexpr double kMinScale = 0.05;
    static constexpr double kMaxScale = 4.0;
    // One zoom step and one step of the fitted scale.
    static constexpr double kZoomStep = 1.25;
    // A preview is installed only when its average delta-E is below this or the one on show.
    static constexpr double kNoPreviewDeltaE = 15.0;

    explicit k4_ImageWidget(QQuickItem* parent = nullptr);
    ~k4_ImageWidget() override;

    // --- Paint and input, forwarded by the chart item ---------------------
    void paint(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // --- State the chart item and the patch grid read ----------------------
    const tSRO_ColorProfileIF* imageProfile() const { return imageProfile_.get(); }
    tSRO_ColorMatchIF* imageToMonitorMatch() const { return imageToMonitorMatch_.get(); }
    QString defaultRGBProfilePath() const { return defaultRGBProfilePath_; }
    int rotationAngle() const { return rotationAngle_; }
    double scaleFactor() const { return scaleFactor_; }
    QPoint imageOffset() const { return imageOffset_; }
    // The three factors for a DCP source, or none unless exactly three are set.
    std::optional<std::array<double, 3>> imageRGBFactorValues() const;
    // The display pixmap's size; empty without one.
    QSize pixmapSize();
    // The pixmap's size turned by the rotation: the size of the shot on screen at scale 1.
    QSize turnedPixmapSize();
    // The size of the shot on screen (the rotated, scaled pixmap); empty before the first paint.
    QSize displaySize() const { return displayImage_.size(); }
    // The next rebuild fits the scale to the item first.
    void requestFit() { fitRequested_ = true; }

    void resetChannelFactors() { channelFactors_ = {0, 0, 0}; }
    // Indexes above 2 are ignored.
    void setChannelFactor(int index, double value);
    std::array<double, 3> channelFactors() const { return channelFactors_; }
    void resetExposureFactor() { exposureFactor_ = 1.0; }
    void setExposureFactor(double value) { exposureFactor_ = value; }
    double exposureFactor() const { return exposureFactor_; }
    double whiteLevel() const { return whiteLevel_; }
    int whiteChannel() const { return whiteChannel_; }

    // The turn of the pixmap (fromC1Tif false), or the Capture One TIFF's
    // geometry brought onto the turned chart (true); the identity without them.
    QTransform imageTransform(bool fromC1Tif);
    // From the display image at scale 1 to item coordinates.
    QPointF mapToItem(const QPoint& p) const;
    double mapToItemX(double x) const { return x * scaleFactor_ + imageOffset_.x(); }
    double mapToItemY(double y) const { return y * scaleFactor_ + imageOffset_.y(); }
    // The largest power of 1.25 at which the whole pixmap fits the item.
    double fitScale();

    // R, G and B on 0..1 of the view on show, averaged over the square of
    // `radius` around the item point; empty outside the shot.
    QVector<double> viewPickerValues(const QPoint& itemPoint, int radius);
    // The shot's own samples on 0..1 around the item point, divided by the
    // white frame when the picker shows shading-corrected values; empty
    // outside the shot or without pixels.
    QVector<double> rawPickerValues(const QPoint& itemPoint, int radius);
    // The magnifier's picture: `size` of the view the picker setting names,
    // centred on the item point.
    QImage zoomedImage(const QPoint& itemPoint, const QSize& size);

signals:
    void signalFileDropped(QString path);

public slots:
    void setDefaultRGBProfilePath(const QString& path);
    // Keeps copies of a good quick preview, so that a chart with too few
    // patches for a preview of its own can show it again.
    void setDefaultMatch(const tSRO_ColorMatchIF* matchToDefault, const tSRO_ColorMatchIF* matchToMonitor,
                         double deltaE);
    void setImageMovable(bool movable) { imageMovable_ = movable; }
    void setMoveImage(const QPoint& distance);
    virtual void clearImageProfile();
    virtual void setImageProfile(const tSRO_ColorProfileIF* profile);
    virtual void setJob(k4_ChartViewJobIF* job);
    // The shot's display pixmap, pixels, normalised pixmap and white frame;
    // each is copied, null stands for none.
    virtual void setPixmap(const QPixmap* pixmap, const RawImage* rawChartImage = nullptr,
                           const QPixmap* prettyPixmap = nullptr, const RawImage* rawWhiteImage = nullptr);
    void setRotateCCW() { setRotationAngle(rotationAngle_ - 90); }
    void setRotateCW() { setRotationAngle(rotationAngle_ + 90); }
    void setRotationAngle(int angle);
    void setIncZoom() { changeScale(scaleFactor_ * kZoomStep); }
    void setDecZoom() { changeScale(scaleFactor_ / kZoomStep); }
    void setScaleFactor(double scale) { changeScale(scale); }
    virtual void setImageRGBFactor(const QVector<double>& factors);
    virtual void setTemperature(double temperature);
    // The next paint rebuilds the display image.
    virtual void invalidateImage() { imageDirty_ = true; }

protected:
    // Draws the shot; `rebuilt` tells that the display image was just rebuilt.
    virtual void paintImage(QPainter* painter, bool rebuilt);

    // The caches of the quick preview and its matches; the patch grid installs new ones.
    void clearQuickViews();
    void dropQuickMatches();
    // No preview on show, and the next refresh builds one.
    void forgetQuickPreview();
    void setQuickMatches(std::unique_ptr<tSRO_ColorMatchIF> toDefault, std::unique_ptr<tSRO_ColorMatchIF> toMonitor);
    tSRO_ColorMatchIF* quickToDefaultMatch() const { return quickToDefaultMatch_.get(); }
    tSRO_ColorMatchIF* quickToMonitorMatch() const { return quickToMonitorMatch_.get(); }
    const tSRO_ColorMatchIF* savedQuickToDefaultMatch() const { return savedQuickToDefaultMatch_.get(); }
    const tSRO_ColorMatchIF* savedQuickToMonitorMatch() const { return savedQuickToMonitorMatch_.get(); }

    k4_ChartViewJobIF* job() const { return job_; }
    // The shot's raw white: a DCP renders the shot balanced to it, on the
    // screen as a raw developer would; a new white redraws the shot.
    void setShotWhite(const std::optional<std::array<double, 3>>& white);
    // The white a conversion of the shot through the image profile takes:
    // the shot's, when there is one and the profile is a DCP; else none.
    const double* dcpWhiteBalance() const;
    // The shot's own pixels and white frame as the view holds them.
    const RawImage* rawChartImage() const { return rawChartImage_.get(); }
    const RawImage* rawWhiteImage() const { return rawWhiteImage_.get(); }

    // Shading-corrected views are chosen when the picker shows values 0 or 2.
    static bool pickerShowsShading();

    k4_ChartViewJobIF* job_ = nullptr;
    bool quickProfileDirty_ = false;
    double quickDeltaE_ = kNoPreviewDeltaE;
    double savedQuickDeltaE_ = kNoPreviewDeltaE;
    double whiteLevel_ = 0; // 0..255
    int whiteChannel_ = 0;
    std::array<double, 3> channelFactors_{0, 0, 0};
    double exposureFactor_ = 1.0;

private:
    struct ConversionInputs;

    void changeScale(double scale);
    // Clamps and applies a new scale keeping the item's centre on the same
    // image point; false when it leaves the scale as it is.
    bool applyScale(double scale);
    void rebuildDisplayImage();
    void clearCachedViews();
    void clearImageViews();
    ConversionInputs conversionInputs();
    // The display image converted through `match` (and the shot's pixels when held).
    QImage convertForDisplay(tSRO_ColorMatchIF* match, const ConversionInputs& inputs, bool shading);
    QImage& imageMonitorView();
    QImage& imageDefaultView();
    QImage& quickMonitorView(bool shading);
    QImage& quickDefaultView(bool shading);
    const QImage& shadingImage();
    bool pointInside(const QImage& image, const QPoint& itemPoint, QPoint& p) const;

    bool imageMovable_ = false;
    bool imageDirty_ = false;
    bool fitRequested_ = true;
    bool dragging_ = false;
    int rotationAngle_ = 0;
    double scaleFactor_ = 1.0;
    QMutex mutex_;
    std::unique_ptr<RawImage> rawChartImage_;
    std::unique_ptr<RawImage> transformedChartImage_;
    std::unique_ptr<RawImage> rawWhiteImage_;
    std::unique_ptr<RawImage> transformedWhiteImage_;
    std::unique_ptr<QPixmap> pixmap_;
    std::unique_ptr<QPixmap> prettyPixmap_;
    QImage displayImage_;
    QSize lastDisplaySize_;
    QImage prettyImage_;
    QImage shadingImage_;
    QImage imageMonitorView_;
    QImage imageDefaultView_;
    std::optional<std::array<double, 3>> shotWhite_;
    QPoint imageOffset_;
    QPoint lastMousePos_;
    QString defaultRGBProfilePath_;
    std::unique_ptr<tSRO_ColorProfileIF> imageProfile_;
    QVector<double> imageRGBFactor_;
    std::unique_ptr<tSRO_ColorMatchIF> imageToDefaultMatch_;
    std::unique_ptr<tSRO_ColorMatchIF> imageToMonitorMatch_;
    QImage quickDefaultViews_[2];
    QImage quickMonitorViews_[2];
    std::unique_ptr<tSRO_ColorMatchIF> savedQuickToDefaultMatch_;
    std::unique_ptr<tSRO_ColorMatchIF> savedQuickToMonitorMatch_;
    std::unique_ptr<tSRO_ColorMatchIF> quickToDefaultMatch_;
    std::unique_ptr<tSRO_ColorMatchIF> quickToMonitorMatch_;
};
