#pragma once
// One profiling job: its identity and flags, its charts (target descriptions)
// with, per chart, the Capture One TIFF, chart shot and white frame and their
// loaded images, the chart model and the patch grid; its expert settings and
// information texts; the film curve for Capture One profiles; and the name,
// extension and kind of the profile it makes.
//
// The per-chart lists always have an entry for every index from 0 to the
// current one; entry i of every list belongs to chart i. The job owns its
// descriptions, images, chart models and grids; pointers to them stay valid
// while the job lives and the entry exists.
//
// Shots load on threads of their own, one loading slot per kind of shot
// (Capture One TIFF, chart, white frame); a result is taken over on the GUI
// thread into the chart it was started for, and dropped when that chart's
// shot was changed meanwhile. A job destroyed while loading stops its
// loaders and waits for them.

#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "colour/Spectrum.h"
#include "engine/ProfileRequest.h"
#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_Spline1.h"
#include "jobs/Image.h"
#include "jobs/JobInfo.h"
#include "jobs/TargetList.h"
#include "jobs/k4_JobIF.h"
#include "jobs/k4_jobExpertSettings.h"

#include <QMutex>
#include <QTimer>

#include <memory>
#include <vector>

class QDomElement;
class QThread;
class k4_LoadImageWorker;

class k4_Job : public k4_JobIF {
    Q_OBJECT
public:
    // Profile kinds.
    enum ProfileKind { kProfileIcc = 0, kProfileDng = 1, kProfileC1Icc = 2 };

    // Results of startProfiling.
    enum ProfilingStart {
        kProfilingStarted = 0,
        kProfilingWriteFailed = 1,    // a data file could not be written
        kProfilingBadPixels = 2,      // sampled values missing or not numbers
        kProfilingNoSamples = 3,      // no chart holds a sampled patch
        kProfilingNoProfileFolder = 4,
        kProfilingBusy = 5,           // a run is going on; nothing was done
        kProfilingBadReference = 6,   // a chart's reference was refused (referenceRefusal says why)
    };

    // Results of loadTargetData besides the chart model's own codes.
    enum TargetDataResult {
        kTargetDataOk = 0,
        kReferenceMalformed = 3,
        kDefinitionMalformed = 4,
        kNoCgatsData = 5,
        kReferenceUnparsable = 6,
        kDefinitionUnparsable = 7,
    };

    // Codes of chartC1TifLoaded.
    enum C1TifResult {
        kC1TifTaken = 0,
        kC1TifLoadFailed = 1,
        kC1TifNoTransferFunction = 2,
        kC1TifOtherCamera = 3,
        kC1TifOtherAspect = 4,
    };

    // An image slot that a loader thread fills: the loader writes into
    // `image` and the job takes it over on the GUI thread. `mutex` guards
    // the slot; `retryTimer` restarts a load while an earlier one cancels.
    // `targetIndex` and `path` say what the running load is for.
    struct LoadingSlot {
        QMutex mutex;
        QTimer retryTimer;
        k4_LoadImageWorker* worker = nullptr;
        QThread* thread = nullptr;
        Image image;
        int targetIndex = -1;
        QString path;
    };

    k4_Job(const QString& filmCurveFolder, const QString& temporaryFolder, QObject* parent = nullptr);
    // A job for one shot: without the default film curve; prepares the
    // current chart and starts loading both shots.
    k4_Job(const QString& filmCurveFolder, const QString& temporaryFolder, const QString& profileName,
           const QString& chartImagePath, const QString& whiteImagePath, QObject* parent = nullptr);
    ~k4_Job() override;
    k4_Job(const k4_Job&) = delete;
    k4_Job& operator=(const k4_Job&) = delete;

    // --- k4_JobIF --------------------------------------------------------------
    QString jobId() const override { return m_jobId; }
    QString name() const override;
    void setName(const QString& name) override { m_humanReadableName = name; }
    TargetDescription* currentTarget() const override;
    QString currentTargetVendor() const override;
    bool isInitiallyDisabled() const override { return m_initiallyDisabled; }
    void setFilmCurveLut(const tSRO_BezierLut& lut) override;
    tSRO_BezierLut* filmCurveLut() override;
    void setFilmCurveSpline(const tSRO_Spline1& spline) override;
    tSRO_Spline1* filmCurveSpline() override;
    JobTargetSummary currentTargetSummary() const override;
    QPixmap targetPixmap(int index) override;

    void readFromXML(const QString& path) override;
    // Reads the job anew from its file: nothing the job held beyond the file
    // stays (settings, their locks and the values their rules fixed,
    // information texts, the set followed, the Capture One choice, targets),
    // so edits that were never saved are gone.
    void rereadFromXML(const QString& path);
    QString jobListXml() const override;
    QString toXml(bool storedValues, const QString& name, const QString& vendor) override;

    void setIlluminantSpectrum(const Spectrum* spectrum) override;
    const Spectrum* illuminantSpectrum() const override { return m_illuminantSpectrum.get(); }
    void setTargetIlluminant(const QString& name) override { m_targetIlluminant = name; }
    QString targetIlluminant() const override { return m_targetIlluminant; }

    void resetRuntime() override;
    bool loadGridTagFile(int rotation) override;
    void resetPatchGrid() override;
    bool saveGridTagFile(int rotation) override;
    bool hasFilmCurve(const QString& name) override;
    bool saveFilmCurve(const tSRO_ColorCurve& curve, const QString& name) override;
    int startProfiling(QString& profileFileName, bool xyzConnection, int colourDifference, int iccIlluminant,
                       const QString& customIlluminantPath, const ProfileSettings& settings, bool useTransferCurve,
                       tSRO_BezierLut* filmCurveLut, tSRO_Spline1* filmCurveSpline, double gamma, double whiteValue,
                       int gridRotation) override;
    QString profileFolder() const override;

    QString profileName() const override { return m_profileName; }
    void setProfileName(const QString& name) override { m_profileName = name; }
    QString profileNamePrefix() const override { return m_profileNamePrefix; }
    void setProfileNamePrefix(const QString& prefix) override { m_profileNamePrefix = prefix; }
    QString profileExtension() const override { return m_profileExtension; }
    void setProfileExtension(const QString& extension) override { m_profileExtension = extension; }
    QString profileKindName() const override;
    int profileKind() const override { return m_profileKind; }
    void setProfileKind(int kind) override { m_profileKind = kind; }
    int userFlag() const override { return m_userFlag; }
    void setUserFlag(int flag) override { m_userFlag = flag; }
    QString currentReferenceFilePath() const override;
    bool prepareCurrentTarget() override;
    bool isChartImageFileIcc() const override;
    bool isChartImageFileTxt() const override;
    bool isChartDcpData() const override;

    QStringList chartImageFileNames() const override;
    QString chartImageFileName(int index) const override;
    QString chartImagePath(int index) const override;
    void setChartImagePath(const QString& path) override;
    QString whiteImageFileName() const override;
    QString whiteImagePath() const override;
    void setWhiteImagePath(const QString& path) override;

    QString cameraName() const override;
    QString cameraMake() const override;
    QString cameraModel() const override;
    QSize fullImageSize() const override;
    QSize imageSize() const override;
    bool allShotsHaveTransferFunction() const override;
    bool hasTransferFunction() const override;
    bool allShotsRaw() const override;
    bool isCurrentShotRaw() const override;
    const TransferFunction& transferFunction() const override;
    ExifInfo exifInfo() const override;
    QVector<ExifInfo> exifInfos() const override;
    QPixmap chartPixmap() const override;
    QPixmap chartNormalizedPixmap() const override;
    bool normalizeValues(double* values, int count) const override;
    const RawImage* chartRawImage() const override;
    const RawImage* c1TifRawImage() const override;
    QPixmap whitePixmap() const override;
    const RawImage* whiteRawImage() const override;

    k4_jobExpertSettings* expertSettings() override { return &m_expertSettings; }
    bool isC1InsteadOfDCP() const override { return m_c1InsteadOfDCP; }
    Target* currentTargetData() override;
    Target* targetData() override;
    Target* lastTargetData() override;
    PatchGrid* currentPatchGrid() override;
    int loadTargetData(bool reorder) override;
    QStringList chartImagePaths() const override { return m_chartImagePaths; }
    int currentTargetIndex() const override { return m_currentTargetIndex; }

    // --- Identity, flags and records -----------------------------------------------
    void setJobId(const QString& id) { m_jobId = id; }
    // The human-readable name as stored (may be empty).
    QString humanReadableName() const { return m_humanReadableName; }
    void setInitiallyDisabled(bool disabled) { m_initiallyDisabled = disabled; }
    // Shown in the list of enabled jobs; the controller reads and writes it.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    QString expertSetName() const { return m_expertSetName; }
    void setExpertSetName(const QString& name) { m_expertSetName = name; }
    void setC1InsteadOfDCP(bool c1) { m_c1InsteadOfDCP = c1; }
    const k4_jobExpertSettings& expertSettings() const { return m_expertSettings; }
    JobInfo& jobInfo() { return m_jobInfo; }
    const JobInfo& jobInfo() const { return m_jobInfo; }
    TargetList& targets() { return m_targets; }
    const TargetList& targets() const { return m_targets; }
    QString filmCurveFolder() const { return m_filmCurveFolder; }
    QString temporaryFolder() const { return m_temporaryFolder; }
    bool isDcp() const { return m_isDcp; }

    // The file this job was last read from, and whether it could be read as
    // a job file (an XML document with the root "Job").
    QString filePath() const { return m_filePath; }
    bool wasReadFromFile() const { return m_fileRead; }

    // Makes `index` current, growing every per-chart list to hold it.
    void selectTarget(int index);
    // The ICC profile embedded in the current chart shot; empty without one.
    QByteArray chartIccProfile() const { return currentChartImage()._iccData; }
    // Stores the current chart's Capture One TIFF and starts loading it.
    void setC1TifPath(const QString& path);
    QString c1TifPath() const;
    // Logs when the job has charts and the current one cannot be prepared.
    void checkCurrentTarget();
    // Why the last load of a chart's data or the last start of a run refused
    // that chart's reference, as the user is told (the file, the sample and
    // the field); empty when the reference was taken.
    QString referenceRefusal() const { return m_referenceRefusal; }
    // Whether a profile `name` exists in the profile folder.
    bool doesProfileExist(const QString& name) const;
    // The camera model written into DCPs (the camera name).
    QString uniqueCameraModel() const { return cameraName(); }
    // Empty a loading slot's image (not while its load runs).
    void clearC1TifSlot() { clearSlot(m_c1TifSlot); }
    void clearChartSlot() { clearSlot(m_chartSlot); }
    void clearWhiteSlot() { clearSlot(m_whiteSlot); }
    // Whether a load of that kind is running.
    bool isChartLoading() const { return m_chartSlot.worker != nullptr; }
    bool isWhiteLoading() const { return m_whiteSlot.worker != nullptr; }
    bool isC1TifLoading() const { return m_c1TifSlot.worker != nullptr; }
    // Splits the charts per shot when a chart is taken in several shots or the
    // camera profile is dual-illuminant; else drops the per-shot copies.
    void splitTargetsForShots();
    // False when a chart with reference data has non-spectral data.
    bool hasSpectralReferenceData() const;
    // The shots of the current chart for the pages; "" without one.
    QString shotsXml(int current) const;
    // The EXIF summary of the chart shots for the profile's private tag.
    QString imageInfosXml() const;

    // The text of the one descendant named `tag` (see readUniqueTagText).
    static QString checkAndReadTagToText(const QDomElement& element, const QString& tag, QString* attribute = nullptr);
    static QString defaultTargetDefinition(int rows, int columns);
    // Column-ordered data rows of the current chart into row order (false,
    // text unchanged, without a current chart or when the text does not fit).
    bool reorderByFieldOrder(const QString& fieldOrder, QString& text) const;
    // The same for reference data, skipping the current chart model's ignored
    // patches.
    bool reorderReferenceData(const QString& fieldOrder, QString& text) const;

    // The profile's data files in the private working folder, named after
    // the profile file and unique to the run: "<base>-<n>.cie" and ".pix".
    // False when no private folder can be had.
    static bool profileTempPaths(const QString& profileFileName, QString& measurementPath, QString& devicePath);

public slots:
    void startChartImageLoading();
    void catchChartImageProgress(double progressFraction);
    void catchChartImageLoaded(bool success);
    void catchLoadChartWorkerFinished();
    void startChartC1TifLoading();
    void catchChartC1TifProgress(double progressFraction);
    void catchChartC1TifLoaded(bool success);
    void catchLoadC1TifWorkerFinished();
    void startChartWhiteLoading();
    void catchChartWhiteProgress(double progressFraction);
    void catchChartWhiteLoaded(bool success);
    void catchLoadWhiteWorkerFinished();

protected:
    QString m_filmCurveFolder;
    QString m_temporaryFolder;
    QString m_profileName;
    QString m_profileNamePrefix;
    QString m_profileExtension = QStringLiteral("icc");
    int m_profileKind = kProfileIcc;
    int m_userFlag = 0;
    QString m_jobId;
    QString m_humanReadableName;
    bool m_initiallyDisabled = false;
    TargetList m_targets;
    JobInfo m_jobInfo;
    k4_jobExpertSettings m_expertSettings;
    std::unique_ptr<Spectrum> m_illuminantSpectrum;
    QString m_targetIlluminant = QStringLiteral("D50");
    bool m_enabled = true;
    int m_currentTargetIndex = 0;
    QString m_expertSetName;
    bool m_c1InsteadOfDCP = false;
    LoadingSlot m_c1TifSlot;
    LoadingSlot m_chartSlot;
    LoadingSlot m_whiteSlot;
    // Per-chart lists.
    QStringList m_c1TifPaths;
    QStringList m_chartImagePaths;
    QStringList m_whiteImagePaths;
    std::vector<std::unique_ptr<Image>> m_c1TifImages;
    std::vector<std::unique_ptr<Image>> m_chartImages;
    std::vector<std::unique_ptr<Image>> m_whiteImages;
    std::vector<std::unique_ptr<Target>> m_targetModels;
    std::vector<std::unique_ptr<PatchGrid>> m_patchGrids;
    tSRO_BezierLut m_filmCurveLut;
    tSRO_Spline1 m_filmCurveSpline;
    tSRO_Spline1 m_defaultFilmCurveSpline;
    bool m_isDcp = false;

    QString m_filePath;
    bool m_fileRead = false;
    QString m_referenceRefusal;

private:
    enum class SlotKind { C1Tif, Chart, White };

    // Appends one empty entry to every per-chart list.
    void appendEmptyTargetEntry();
    void initialize();
    LoadingSlot& slotOf(SlotKind kind);
    // Starts a load into `kind`'s slot, or, while one runs, cancels it and
    // tries again after the retry interval.
    void startLoading(SlotKind kind);
    void finishLoading(SlotKind kind);
    // Swaps the slot's image into the list entry the load was started for;
    // false when that entry's path has changed since (or no longer exists).
    bool takeLoadedImage(LoadingSlot& slot, const QStringList& paths, std::vector<std::unique_ptr<Image>>& images);
    void clearSlot(LoadingSlot& slot);
    void stopLoading(LoadingSlot& slot);
    const Image& currentChartImage() const { return *m_chartImages[size_t(m_currentTargetIndex)]; }
    // Every loaded chart shot answers `test`; true when none is loaded.
    template <typename Test>
    bool everyLoadedShot(Test test) const;
    // Records (and logs, once) why the reference of `chart` is refused;
    // false when there is nothing to refuse.
    bool refuseReference(const TargetDescription& chart, const ReferenceProblem& problem);
    // Where the profile goes: the raw software's folder (DCPs) or not.
    bool profileGoesToDcpFolder() const;
    // The film-curve file of a camera (blanks removed, any case), or "".
    QString findFilmCurveFile(const QString& cameraName) const;
    bool filmCurveFolderReady() const;
    // The film curve of the camera from its file; false when there is none.
    bool loadFilmCurve(const QString& cameraName);
    // The default profile name and prefix after a chart shot arrived.
    void deriveDefaultProfileName(bool blankFree);
};
