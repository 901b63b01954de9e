#pragma once
// A profiling job as the controller and the chart views use it: its identity,
// its charts (target descriptions, chart models, patch grids) with their
// shots, expert settings, the profile it will make, and the XML texts of its
// file and of the pages. Shot loading reports through the signals; a
// profiling run reports through the profiling manager's signals.

#include "jobs/ExifInfo.h"
#include "jobs/JobTargetSummary.h"

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class PatchGrid;
class RawImage;
class Spectrum;
class Target;
class TargetDescription;
class TransferFunction;
class k4_jobExpertSettings;
class tSRO_BezierLut;
class tSRO_ColorCurve;
class tSRO_Spline1;
struct ProfileSettings;

class k4_JobIF : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~k4_JobIF() override = default;

    // "<name>[_<index + 1>].<extension>", the name made safe to stand in a
    // folder: separators and characters no file name may hold become "_".
    static QString profileFileName(const QString& name, const QString& extension, int index, bool numbered);

    // Job_ID.
    virtual QString jobId() const = 0;
    // The human-readable name, else the Job_ID.
    virtual QString name() const = 0;
    virtual void setName(const QString& name) = 0;
    // Null when the current index names no description.
    virtual TargetDescription* currentTarget() const = 0;
    virtual QString currentTargetVendor() const = 0;
    virtual bool isInitiallyDisabled() const = 0;
    // The film curve of Capture One profiles, as a table and as a spline.
    // Null unless every shot is raw, the job makes Capture One profiles and
    // the chart is a picture (not chart data); the spline falls back on the
    // default film curve.
    virtual void setFilmCurveLut(const tSRO_BezierLut& lut) = 0;
    virtual tSRO_BezierLut* filmCurveLut() = 0;
    virtual void setFilmCurveSpline(const tSRO_Spline1& spline) = 0;
    virtual tSRO_Spline1* filmCurveSpline() = 0;
    virtual JobTargetSummary currentTargetSummary() const = 0;
    // The chart picture of target `index` (-1: the current one).
    virtual QPixmap targetPixmap(int index) = 0;

    // Fills the job from a job file.
    virtual void readFromXML(const QString& path) = 0;
    // The job's entry in the pages' job lists.
    virtual QString jobListXml() const = 0;
    // The job file text; `storedValues` writes stored instead of effective
    // expert values; `name` and `vendor` go to every chart written.
    virtual QString toXml(bool storedValues, const QString& name, const QString& vendor) = 0;

    // A copy of `spectrum` (null clears).
    virtual void setIlluminantSpectrum(const Spectrum* spectrum) = 0;
    virtual const Spectrum* illuminantSpectrum() const = 0;
    virtual void setTargetIlluminant(const QString& name) = 0;
    virtual QString targetIlluminant() const = 0;

    // Forgets the shots: every chart's shot list, the profile name and the
    // per-chart images, models and grids; chart 0 becomes current.
    virtual void resetRuntime() = 0;
    // The current grid's placement from, or into, the tag file of the current
    // chart shot; false without a shot or when the file does not read/write.
    virtual bool loadGridTagFile(int rotation) = 0;
    // The current grid back to the whole image, no point fixed.
    virtual void resetPatchGrid() = 0;
    virtual bool saveGridTagFile(int rotation) = 0;
    // A film-curve file for the camera `name` (blanks ignored) with a curve.
    virtual bool hasFilmCurve(const QString& name) = 0;
    // Saves `curve` as the film curve of `name` (the camera name when empty);
    // an existing file is kept and the curve goes to "Extracted/" instead.
    virtual bool saveFilmCurve(const tSRO_ColorCurve& curve, const QString& name) = 0;
    // Writes the run's two data files and hands the run to the profiling
    // manager; see k4_Job::ProfilingStart for the results.
    virtual int startProfiling(QString& profileFileName, bool xyzConnection, int colourDifference,
                               int iccIlluminant, const QString& customIlluminantPath,
                               const ProfileSettings& settings, bool useTransferCurve, tSRO_BezierLut* filmCurveLut,
                               tSRO_Spline1* filmCurveSpline, double gamma, double whiteValue, int gridRotation) = 0;
    // Where the profile goes, ending in "/": the raw software's camera
    // profile folder for DCPs, else the framework's camera profile folder.
    virtual QString profileFolder() const = 0;

    virtual QString profileName() const = 0;
    virtual void setProfileName(const QString& name) = 0;
    virtual QString profileNamePrefix() const = 0;
    virtual void setProfileNamePrefix(const QString& prefix) = 0;
    virtual QString profileExtension() const = 0;
    virtual void setProfileExtension(const QString& extension) = 0;
    // "ICC", "DNG", "ICC for Capture One", or "?".
    virtual QString profileKindName() const = 0;
    virtual int profileKind() const = 0;
    virtual void setProfileKind(int kind) = 0;
    virtual int userFlag() const = 0;
    virtual void setUserFlag(int flag) = 0;
    virtual QString currentReferenceFilePath() const = 0;
    // The current chart model from its description: layout, fill ratio,
    // patch shape, definition and reference data; false when any fails.
    virtual bool prepareCurrentTarget() = 0;
    // The current chart "shot" is chart data: a profile or a CGATS text.
    virtual bool isChartImageFileIcc() const = 0;
    virtual bool isChartImageFileTxt() const = 0;
    // The chart data is a CGATS text describing a DCP.
    virtual bool isChartDcpData() const = 0;

    virtual QStringList chartImageFileNames() const = 0;
    // Chart image path (or its file name) of target `index`; -1: the current.
    virtual QString chartImageFileName(int index) const = 0;
    virtual QString chartImagePath(int index) const = 0;
    // Stores the current chart's shot and starts loading it.
    virtual void setChartImagePath(const QString& path) = 0;
    virtual QString whiteImageFileName() const = 0;
    virtual QString whiteImagePath() const = 0;
    // Stores the current chart's white frame and starts loading it.
    virtual void setWhiteImagePath(const QString& path) = 0;

    // About the current chart shot.
    virtual QString cameraName() const = 0;
    virtual QString cameraMake() const = 0;
    virtual QString cameraModel() const = 0;
    virtual QSize fullImageSize() const = 0;
    virtual QSize imageSize() const = 0;
    // Over every loaded chart shot; true when none is loaded.
    virtual bool allShotsHaveTransferFunction() const = 0;
    virtual bool hasTransferFunction() const = 0;
    virtual bool allShotsRaw() const = 0;
    virtual bool isCurrentShotRaw() const = 0;
    virtual const TransferFunction& transferFunction() const = 0;
    virtual ExifInfo exifInfo() const = 0;
    virtual QVector<ExifInfo> exifInfos() const = 0;
    virtual QPixmap chartPixmap() const = 0;
    virtual QPixmap chartNormalizedPixmap() const = 0;
    // Image::normalizeValues on the current chart shot.
    virtual bool normalizeValues(double* values, int count) const = 0;
    virtual const RawImage* chartRawImage() const = 0;
    virtual const RawImage* c1TifRawImage() const = 0;
    virtual QPixmap whitePixmap() const = 0;
    virtual const RawImage* whiteRawImage() const = 0;

    virtual k4_jobExpertSettings* expertSettings() = 0;
    virtual bool isC1InsteadOfDCP() const = 0;
    virtual Target* currentTargetData() = 0;
    virtual Target* targetData() = 0;
    virtual Target* lastTargetData() = 0;
    virtual PatchGrid* currentPatchGrid() = 0;
    // Loads the current chart model's definition and reference data; see
    // k4_Job::TargetDataResult for the results.
    virtual int loadTargetData(bool reorder) = 0;
    virtual QStringList chartImagePaths() const = 0;
    virtual int currentTargetIndex() const = 0;

signals:
    void chartImageProgress(double progressFraction);
    void chartImageLoaded(bool success, QString missingCurve);
    // After chartImageLoaded(false) when the shot itself could not be read
    // (no picture the program opens, or a damaged file), not when its load
    // was cancelled or overtaken by another shot.
    // `problem` says why in words for the user, when the loader knows.
    void chartImageUnreadable(QString path, QString problem);
    void chartImageLoading(bool loading);
    void chartC1TifProgress(double progressFraction);
    void chartC1TifLoaded(int code);
    void chartWhiteProgress(double progressFraction);
    void chartWhiteLoaded(bool success);
};
