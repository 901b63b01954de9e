#pragma once
// The chart item as the controller calls it. The chart view on the profiling
// page registers itself with the controller when QML creates it; the
// controller binds it to the job on show and resets it when the job changes.
// It lives with the views, which implement it; the controller only calls
// it. Tests give a stub.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

class k4_QaColorCorrectionChartIF;

class PatchIF;

class ombrelQtChartItemIF {
public:
    virtual ~ombrelQtChartItemIF() = default;

    // Binds the item to the job of that name; an empty or unknown name binds
    // it to no job.
    virtual void setJobByName(const QString& name) = 0;
    // Forgets the shots handed to the item, its statistics and (unless
    // `keepRotations`) the rotations of the shots.
    virtual void resetRuntime(bool keepRotations) = 0;
    // Index of the shot on show among the shots handed to the item; 0 when
    // it shows none.
    virtual int currentShotIndex() const = 0;

    // --- Profiling stage, profile comparison, corrections and picker ----------
    // The grid can be dragged (grid placement) or is fixed (quality control).
    virtual void setGridMovable(bool movable) = 0;
    virtual void setLightnessControlVisible(bool visible) = 0;
    // Rendering intent of the view's conversion to Lab: 1 relative, 3 absolute colorimetric.
    virtual void setRenderingIntentToLab(int intent) = 0;
    // Shows the shot through the job's own image profile, or through the
    // profile at `path` (an empty path: none).
    virtual void setImageProfileFromJob() = 0;
    virtual void setImageProfilePath(const QString& path) = 0;
    virtual bool hasImageProfile() = 0;
    // Whether the item holds a delta-E histogram for its current shot.
    virtual bool hasStatDeltaE() = 0;
    // The hover marker and patch popup centred on a patch, and hidden again.
    virtual void showHoverCenteredAtPatch(int column, int row) = 0;
    virtual void hideHoverCenteredAtPatch() = 0;
    // Moves the shown image by `distance` item pixels.
    virtual void setMoveImage(const QPoint& distance) = 0;
    // Image-to-item transform of the chart shot (or of the Capture One TIFF).
    virtual QTransform imageTransform(bool fromC1Tif) = 0;
    // The magnifier's picture around an item point, `size` source pixels.
    virtual QImage zoomedImage(const QPoint& itemPoint, const QSize& size) = 0;
    // Picker values around an item point: as shown (0..1 per channel), and
    // the shot's raw values; empty outside the image.
    virtual QVector<double> pickerValues(const QPoint& itemPoint, int radius) = 0;
    virtual QVector<double> rawPickerValues(const QPoint& itemPoint, int radius) = 0;
    // Repaints after the picker-values setting or the delta-E limits changed.
    virtual void catchPickerValuesChanged() = 0;
    virtual void catchDeltaEThresholdsChanged() = 0;
    // The item as the colour corrections read patches through it; may be null.
    virtual const k4_QaColorCorrectionChartIF* correctionChart() = 0;

    // --- Shots, white frames and spot measuring ------------------------------
    // Takes a shot (a local-file URL or a path) as the item's shot and starts
    // loading it into the bound job's current chart.
    virtual void setShot(const QString& shot) = 0;
    // Shows a loaded shot again, in the light of illuminant `illuminantKey`
    // (1 D50, 2 A, 3 D65).
    virtual void selectShot(const QString& shot, int illuminantKey) = 0;
    // Hand a Capture One TIFF, respectively a white frame, to the bound job.
    virtual void dropC1Tif(const QString& path) = 0;
    virtual void dropWhite(const QString& path) = 0;
    // Measuring patch by patch; `custom` for a chart the user defined.
    virtual void setMeasureMode(bool on, bool custom) = 0;
    // The grid's columns and rows; left as they are without a grid.
    virtual void getColsRows(int& columns, int& rows) = 0;
    // The patch of the cell `index` (row-major); an index past the last cell
    // is first set to 0. Null without grid or chart.
    virtual PatchIF* getPatch(int& index) = 0;
    // Whether every patch is measured, and the reference name whose picture
    // is exported; true when the flag turned on.
    virtual bool setAllMeasured(bool on, const QString& refName) = 0;
    // The cell the next reading goes into.
    virtual void setPointToMeasureIndex(int index) = 0;
    // The chart's reference is listed column by column against its grid.
    virtual bool isReferenceReversed() const = 0;
    virtual void setReferenceReversed(bool reversed) = 0;
};
