#pragma once
// What the chart views read and ask of the job whose shot they show: the
// current chart (its model, placed grid, shot and Capture One TIFF), the
// facts of its shots and expert settings that decide how patch values are
// prepared, the film curve, and the few things the views ask it to do
// (reload the reference data, keep the grid's tag file, keep a film curve).
// The chart item hands the views an adapter over the job object.

#include "jobs/ExifInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class PatchGrid;
class RawImageIF;
class Spectrum;
class Target;
class k4_jobExpertSettingsIF;
class tSRO_BezierLut;
class tSRO_ColorCurve;
class tSRO_Spline1;

class k4_ChartViewJobIF {
public:
    virtual ~k4_ChartViewJobIF() = default;

    // The current target's chart model and placed grid; null without a current target.
    virtual Target* currentTargetData() = 0;
    virtual PatchGrid* currentPatchGrid() = 0;
    // Patches of the current target's description (its summary's count).
    virtual int currentTargetPatchCount() const = 0;

    // The current shot's pixels and those of its Capture One TIFF; null when not loaded.
    virtual const RawImageIF* chartRawImage() const = 0;
    virtual const RawImageIF* c1TifRawImage() const = 0;
    // The current chart image's path; empty without one.
    virtual QString chartImagePath() const = 0;
    // File names and exposure data of every chart image, in target order.
    virtual QStringList chartImageFileNames() const = 0;
    virtual QList<ExifInfo> exifInfos() const = 0;

    virtual QString cameraName() const = 0;
    virtual QString profileName() const = 0;
    // "ICC", "DNG", "ICC for Capture One", or "?".
    virtual QString profileKindName() const = 0;

    // Every chart image came from the raw converter (true for none).
    virtual bool allShotsRaw() const = 0;
    // Every chart image carries a transfer function (true for none).
    virtual bool allShotsHaveTransferFunction() const = 0;
    // The job makes Capture One profiles in place of DCPs.
    virtual bool isC1InsteadOfDCP() const = 0;
    virtual const k4_jobExpertSettingsIF* expertSettings() const = 0;
    // The illuminant of spectral references; null: the stored Lab values.
    virtual const Spectrum* illuminantSpectrum() const = 0;

    // The film curve in use: null where the job does not use one (see the
    // job object's rules), else its table and spline.
    virtual tSRO_BezierLut* filmCurveLut() = 0;
    virtual tSRO_Spline1* filmCurveSpline() = 0;
    // Takes a new film curve for the current camera.
    virtual void setFilmCurve(const tSRO_BezierLut& lut, const tSRO_Spline1& spline) = 0;
    // A stored film curve named `name` (the camera name) exists.
    virtual bool hasFilmCurve(const QString& name) = 0;
    // Stores the curve under `name`, or under the camera name when empty.
    virtual bool saveFilmCurve(const tSRO_ColorCurve& curve, const QString& name) = 0;

    // Reloads the current target's definition and reference data, in the
    // reversed order when asked; 0 on success, else the job's error code.
    virtual int loadTargetData(bool reversed) = 0;
    // Writes the grid's placement into the shot's tag file.
    virtual bool saveGridTagFile(int rotation) = 0;
    // Brings display values of the current shot into its normalised range;
    // false (values unchanged) when the shot has none.
    virtual bool normalizeValues(double* values, int count) const = 0;
};
