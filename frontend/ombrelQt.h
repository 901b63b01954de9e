#pragma once
// The controller every QML page works through. It holds the job list, the
// current job, a scratch job for a job being created, the chart definitions
// and the state of the pages, and it publishes that state through ten
// property maps whose values are plain values, "|"-joined lists and XML
// documents the pages read with XmlListModel.
//
// The program makes one controller (main publishes it as the context property
// "ombrelQt"); tests make their own over temporary folders. Everything runs on
// the GUI thread.
//
// The class is one facade over several areas, each in a file of its own:
//   ombrelQt.cpp                      construction, start-up, maps, documents, refresh, menus, command line
//   ombrelQt_TargetDefinitions.cpp    the chart definitions, the targets document, target icons and tints
//   ombrelQt_Jobs.cpp                 current job, saving, job files, enabled jobs, job order, expert edits
//   ombrelQt_Sets.cpp                 expert-setting sets and their files
//   ombrelQt_Profiling.cpp            profiling stage, profile names, the compare list, progress, alerts
//   ombrelQt_Corrections.cpp          colour corrections, patch popup and colour picker
//   ombrelQt_Startup.cpp              copying the jobs folder of an older installation
//   ombrelQt_Targets.cpp              targets of the working job, shots, drops, tints, illuminants
//   ombrelQt_References.cpp           reference files: list, switching, import, new empty reference
//   ombrelQt_Measuring.cpp            spot measuring with the instrument
//   ombrelQt_Dialogs.cpp              where the pages' file dialogs start, and their filters
// An area adds its slots, operations and members in its own section below
// and its definitions in its own ombrelQt_<Area>.cpp.
//
// The job-state mutex serialises the editing slots (save, expert and info
// edits, sets, targets, shots); it is not recursive, so none of them calls
// another while holding it, and no modal dialog may run under it: a dialog
// spins an event loop in which QML could call a locked slot again.

#include "frontend/ombrelQtFolders.h"
#include "views/k4_QaColorCorrections.h"

#include <QMutex>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QQmlPropertyMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DesktopServicesIF;
class QQmlContext;
class TargetDescription;
class k4_Application;
class k4_Job;
class k4_JobListIF;
class ombrelQtChartItemIF;
class ombrelQtMagnifierIF;

class ombrelQt : public QObject {
    Q_OBJECT

public:
    // Milliseconds from a monotonic clock.
    using Clock = std::function<qint64()>;
    // Logical dots per inch of the screen, horizontally.
    using DpiSource = std::function<double()>;

    explicit ombrelQt(const ombrelQtFolders& folders = ombrelQtFolders::standard(), QObject* parent = nullptr);
    ~ombrelQt() override;
    ombrelQt(const ombrelQt&) = delete;
    ombrelQt& operator=(const ombrelQt&) = delete;

    // ======================================================================
    // Core: surroundings, start-up, maps, documents (ombrelQt.cpp)
    // ======================================================================

    // The application whose menu handlers the menu slots call; not owned.
    void setApplication(k4_Application* application) { m_application = application; }
    // Links, files and dialogs; not owned. Without one, nothing is opened.
    void setDesktopServices(DesktopServicesIF* desktop) { m_desktop = desktop; }
    // The chart item registers itself here (null when QML destroys it).
    void setChartItem(ombrelQtChartItemIF* item) { m_chartItem = item; }
    ombrelQtChartItemIF* chartItem() const { return m_chartItem; }
    // The clock of the save guard; the default is the process's monotonic clock.
    void setClock(Clock clock);
    // Where the screen's DPI comes from; the default asks the primary screen.
    void setDpiSource(DpiSource dpi) { m_dpiSource = std::move(dpi); }
    // The command line `processCommandLineArgs` reads; the default is the
    // program's own arguments.
    void setCommandLine(const QStringList& arguments)
    {
        m_commandLine = arguments;
        m_commandLineGiven = true;
    }
    const ombrelQtFolders& folders() const { return m_folders; }

    // Start-up, in this order: initColorCorrections, then init.
    void initColorCorrections();
    void init(const QString& programPath);
    void setApplicationPath(const QString& programPath);
    void initUIScale();
    void initUIMetrics();
    void initQaLimits();
    void initColorPicker();

    // The "<jobs>" document of all jobs, or of the enabled jobs only.
    QString prepareJobsUIXMLString(bool onlyEnabled) const;
    // The names of the set files, sorted, joined by "|".
    QString prepareSetsUIList() const;

    // The ten maps the pages read.
    QQmlPropertyMap& props() { return m_props; }
    QQmlPropertyMap& currentJobMap() { return m_currentJob; }
    QQmlPropertyMap& allJobs() { return m_allJobs; }
    QQmlPropertyMap& allEnabledJobs() { return m_allEnabledJobs; }
    QQmlPropertyMap& allTargets() { return m_allTargets; }
    QQmlPropertyMap& allSets() { return m_allSets; }
    QQmlPropertyMap& allProfiles() { return m_allProfiles; }
    QQmlPropertyMap& allCurrentReferences() { return m_allCurrentReferences; }
    QQmlPropertyMap& qaPatchInfo() { return m_qaPatchInfo; }
    QQmlPropertyMap& qaColorPicker() { return m_qaColorPicker; }

    // The current job (null while a new job is edited), the job every edit
    // acts on (the current job, else the scratch job), and the job list.
    k4_Job* currentJob() const { return m_currentJobPtr; }
    k4_Job* workingJob() const;
    k4_JobListIF* jobList() const { return m_jobList.get(); }
    k4_QaColorCorrections& colorCorrections() { return m_corrections; }
    QMutex& jobStateMutex() { return m_editMutex; }
    // True while some slot holds the job-state mutex.
    bool isJobStateLocked();

    // The factor of the "FT_" keys (0.72 at 96 dots per inch).
    double fontFactor() const { return m_fontFactor; }

public slots:
    void showIntroMenuActivated(bool show);
    bool isIntroEnabled();
    void setEnabledIntro(bool show);
    void menuAction_switchIntro();
    void menuAction_About();
    void menuAction_CheckForUpdates();
    void menuAction_Preferences();
    void menuAction_Support();
    void openPDFManual();
    void helpFilmCurveExtraction();
    QString versionStr(int decimals);
    bool isVersionOmbrelRaw() { return false; }
    bool isVersionOmbrelVideo() { return false; }
    bool isShowQCPassed() { return true; }
    bool isQMLMenuEnabled() { return true; }
    int refWidth() { return int(m_referenceWidth); }
    int refHeight() { return int(m_referenceHeight); }
    void storePreviousMainTitle(const QString& title) { m_previousMainTitle = title; }
    QString getPreviousMainTitle() { return m_previousMainTitle; }
    void setMeasureMode(bool on);
    bool isMeasureMode() { return m_measureMode; }
    bool isSortingJobsAuto() { return m_sortingAutomatic; }
    QString getProfilingStage() { return m_profilingStage; }
    QString currentReferenceName() { return m_currentReferenceName; }
    void emitSignalProfilingSuccess() { emit signalProfilingSuccess(); }
    void readyToSelectNextTarget() { emit imageLoaded(); }
    void processCommandLineArgs();
    void refreshCurrentJob4UI();
    void refreshJobs4UI();

    // Shows a critical alert on the pages (until the user confirms it).
    void alertCritical(const QString& title, const QString& message);

public:
    // Correction kinds of a text: bit 1 when it names "gray", bit 2 when it
    // names "prim" (any letter case); and the kinds of `flags` the working
    // job's expert settings switch on (0 without a current job).
    static int colorCorrectionType(const QString& typeStr);
    int colorCorrectionTypeChosen(int flags) const;
    int colorCorrectionTypeChosen(const QString& typeStr) const;
    // The illuminant key of the current shot's corrections: 1 (D50) for a
    // single-illuminant job; 3 (D65) for the first target of a
    // dual-illuminant job and 2 (A) for the others.
    int currentIlluminantKey() const;
    // The current shot's correction entries show their patches as the chart
    // item (quality control) reads them through the profile on show.
    void showCorrectionsAsOnShow();

    // ======================================================================
    // Chart definitions and the targets document (ombrelQt_TargetDefinitions.cpp)
    // ======================================================================

    // Reads the definitions of the Targets template folder (one per "*.xml",
    // by name); every file yields one, readable or not.
    void parseTargetDefinitions();
    void freeTargetDefinitions();
    const std::vector<std::unique_ptr<TargetDescription>>& targetDefinitions() const { return m_targetDefinitions; }
    // The first definition of that name, or null.
    TargetDescription* findTargetDefinition(const QString& name) const;
    // Index of the first definition the working job uses; 0 when none.
    int firstSelectedTargetIndex() const;
    // The "<targets>" document: the definitions the working job uses first,
    // then the others, each group in definition order.
    QString makeAllTargetsUIXMLString();

public slots:
    // Publishes the icons and tints of two targets of the working job and
    // its current target index.
    void setTargets4UIAnimation(int previous, int current);

    // ======================================================================
    // Jobs: current job, saving, job files, enabled jobs, order, expert edits
    // (ombrelQt_Jobs.cpp)
    // ======================================================================
public slots:
    bool setCurrentJob(const QString& name, const QString& origin, bool force);
    bool setCurrentEnabledJobByIndex(int index, const QString& origin, bool force);
    void setCurrentJobToUI();
    void signalCurrentJobLostFocus() { emit currentJobLostFocus(); }
    // False when the name cannot name a job (the user is told why) and
    // nothing changed; true when the job was saved or, its file not written,
    // kept in memory to be saved again.
    bool saveCurrentJob(bool isC1InsteadOfDCP, bool changeVendor = false);
    void reloadJob(const QString& name);
    void resetRuntime(bool imageOnly, bool updateUI);
    void resetColorCorrections(const QString& typeStr);
    void createAllJobs();
    void duplicateJob(const QString& jobName, const QString& newName);
    void deleteJob(const QString& name);
    bool doesJobExist(const QString& jobName);
    bool isJobModified(const QString& jobName);
    bool isJobD65StdAWithoutSpectral(const QString& jobName);
    bool doesProfileExist(const QString& profileName);
    void jobEnabled(const QString& name);
    void jobDisabled(const QString& name);
    void expertParamChanged(const QString& name, const QString& value, bool temporaryChange);
    void expertParamLockChanged(const QString& name, bool locked);
    void infoParamChanged(const QString& name, const QString& value);
    void clearTemporaries();
    bool isExpertModeLocked();
    void loadAndApplySortedJobsList(bool refreshUI);
    QStringList buildDefaultSortList();
    void applySortedJobsList(bool refreshUI, bool onlyIfChanged);
    void saveSortedJobsList();
    void setSortingJobsAuto(bool isAuto);
    void loadOptions();
    void saveOptions();
    void justUsedJob(const QString& jobName);
    void movedJobPrepare(const QString& jobName, int indexFrom, int indexTo);
    void movedJobNow();
    void movedJobReset();
    void movedJob(const QString& jobName, int indexFrom, int indexTo);

public:
    // Drops every name without job and every repeat, then appends the jobs
    // the list misses, in job-list order; true when anything changed.
    bool checkSortedListIntegrity(QStringList& list);
    // The first job of that display name (null when none), its index in the
    // job list and the number of enabled jobs before it (both -1 when none).
    k4_Job* findJobByName(const QString& name, int* index = nullptr, int* enabledIndex = nullptr) const;
    void loadAndApplyDisabledJobsList();
    void saveDisabledJobsList(bool fromFiles);
    // Unbinds the chart item, forgets the current job and deletes the list.
    void clearJobList();
    QStringList autoJobsList() const { return m_autoJobs; }
    QStringList fixedJobsList() const { return m_fixedJobs; }

    // ======================================================================
    // Expert-setting sets (ombrelQt_Sets.cpp)
    // ======================================================================
public slots:
    void applySet(const QString& name);
    void saveSet(const QString& name);
    // True when the set file was written; otherwise the user is told why.
    bool duplicateSet(const QString& name, const QString& newName);
    void deleteSet(const QString& name);
    bool doesSetExist(const QString& name);

    // ======================================================================
    // Targets, shots and reference files (ombrelQt_Targets.cpp,
    // ombrelQt_References.cpp)
    // ======================================================================
public slots:
    // Add a chart to the working job (again: one more shot of it), or take
    // one shot of it away (the last: the chart).
    void targetSelected(const QString& name);
    void targetUnselected(const QString& name);
    // Descriptions of that name in the working job.
    int targetMultiplicity(const QString& name);
    bool calculateTarget(const QString& targetName);
    void selectTarget4Profiling(int index);
    void loadShot4Profiling(int index);
    bool selectNextTarget4Drop();
    // "yellow" / "blue" for the targets of a dual-illuminant job, else "transparent".
    QString getTargetTint(const QString& jobName, int targetIndex);
    // The current job is dual-illuminant and the white of its first shot (the
    // chart's, which wants daylight) is much redder than that of the second
    // (the clone's, which wants tungsten light): the shots look swapped.
    bool areDualShotsSwapped();
    QString targetRows();
    QString targetCols();
    bool hasJobWithOneTarget();
    // A shot (local-file URL or path, or "currentImage": the chart's own
    // picture) for the working job's current target.
    void dropShot(const QString& shotPath);
    void dropC1Tif(const QString& path);
    void dropWhite(const QString& path);
    QString getCustomIlluminants();
    void currentReferenceChanged(const QString& refName);
    void setCurrentReference(const QString& refName);
    void changeTargetReferenceFile(const QString& targetName, const QString& url);
    void setCurrentTargetName();
    void newReferenceName();
    // An empty reference of numRows x numCols samples to be measured.
    void createSetReference(const QString& refName, const QString& numRows, const QString& numCols);
    // Copies a reference file into the current reference folder, a CxF file
    // converted to a reference text on the way.
    void copyTargetReferenceFile(const QString& targetName, const QString& url);

public:
    void setSelectedTarget(const QString& name, bool select);
    // "file:///" + the templates folder + "/".
    QString templatesFolderUrl() const;
    // Lists the current target's reference folder for the pages.
    void makeReferencesUIList();
    // Points every definition at the reference its job uses (in memory only),
    // after taking back what the job shown before lent the definitions.
    void overwriteAllTargetReferenceFilesWithJob(k4_Job* job);
    // Gives the definitions back the references they held before a job lent
    // them its own.
    void restoreChartReferences();
    // Writes the reference text of a CxF file; false (and no file) when the
    // file cannot be read or holds no usable samples.
    bool convertCxfToCgats(const QString& cxfPath, const QString& cgatsPath);
    // The local path of a local-file URL, else the text as it is.
    static QString localPathOf(const QString& urlOrPath);
    QString referenceFolder() const { return m_referenceFolder; }
    QStringList referenceFileNames() const { return m_referenceNames; }

    // ======================================================================
    // File dialogs of the pages (ombrelQt_Dialogs.cpp)
    // ======================================================================
public slots:
    // Where a dialog starts, as a local-file URL: for shots (and white and
    // Capture One pictures) the folder of the last shot dropped, for
    // reference files the folder given (a path or local-file URL) or else
    // the current reference folder; each when it exists, else the home
    // folder. Never the program's own folder.
    QString shotDialogFolder();
    QString referenceDialogFolder(const QString& folder = QString());
    // The shot dialog's filters: the pictures and camera raw files the
    // program reads, then every file.
    QStringList shotNameFilters();

    // ======================================================================
    // Spot measuring (ombrelQt_Measuring.cpp)
    // ======================================================================
public slots:
    // Prepares the chart item for measuring the chart's own picture.
    void setMeasureTarget();
    // Opens and calibrates the instrument; measure mode on when it worked.
    void initMeasure();
    void endMeasure();
    // Takes a reading and stores it into the current reference; 0 when
    // stored, else the instrument's or the reader's code.
    int newMeasurement();
    void setCurrentMeasureIndex(int currentMeasureIndex, int currentTargetIndex, int xp, int yp, int columns,
                                int rows, bool isCntrl, bool isAlt);

public:
    // What the user is told when the instrument cannot be opened with `code`;
    // empty for the refusals that pass without a message.
    static QString instrumentErrorText(int code);
    int measuredIndex() const { return m_measuredIndex; }
    int pointerIndex() const { return m_pointerIndex; }

    // ======================================================================
    // Profiling stage, profile names and comparison (ombrelQt_Profiling.cpp)
    // ======================================================================
public slots:
    // "Quality Control" (exactly) fixes the grid, hides the lightness
    // control and the picker and judges in absolute colorimetry; any other
    // stage ("Adjust the Mask") frees the grid and shows the job's profile.
    void setProfilingStage(const QString& stage);
    // The first `prefixLength` characters are the fixed part the page shows,
    // the rest is edited; the whole name goes to the current job. A name
    // that could not name a profile file is refused.
    void setProfileName(const QString& profileName, int prefixLength);
    void setProfileNameTag(const QString& profileNameTag);
    bool isReadOnlyProfileName();
    void makeProfilesUIList(bool grayOnly);
    void selectedProfileCompareChanged(const QString& profileName);
    void setCompareProfileActiveChecked(bool checked);
    void setCompareReferenceActiveChecked(bool checked);
    void setCreatedProfilePath(const QString& path);
    // Shows the last profile made for the job in the file manager.
    void showProfileInFinder(const QString& profileName);
    void catchC1TifProgress(double fraction);
    void catchWhiteProgress(double fraction);
    void catchImageProgress(double fraction);
    void catchImageLoading(bool loading);
    // Shows a warning on the pages (until the user confirms it).
    void alertWarning(const QString& title, const QString& message);
    // A file or link the desktop could not open or show; joins a warning of
    // the same title that shows already.
    void alertDesktopFailure(const QString& title, const QString& message);
    void showHoverCenteredAtPatch(int column, int row);
    void hideHoverCenteredAtPatch();
    void setMoveImage(int distanceX, int distanceY);
    bool hasJob();
    bool isChartImageFileICC();
    bool hasImageProfile();
    bool hasStatDeltaE();

public:
    // The profiles offered for comparison, (name, path) in list order.
    const QList<QPair<QString, QString>>& compareProfiles() const { return m_compareProfiles; }
    QString jobProfilePath() const { return m_jobProfilePath; }
    QString compareProfilePath() const { return m_compareProfilePath; }
    // A profile's name as the compare list shows it: without a final ".dcp"
    // or ".icc" (exactly these letters).
    static QString profileDisplayName(const QString& name);
    // Whether a profile name can become a profile file name: none of
    // \ / : * ? " < > | or control characters, and not "." or "..".
    static bool isUsableProfileName(const QString& name);

    // ======================================================================
    // Colour corrections and colour picker (ombrelQt_Corrections.cpp)
    // ======================================================================
public slots:
    bool isColorCorrectionChosen(const QString& typeStr);
    void enableColorCorrections(const QString& typeStr, bool enable);
    bool isColorCorrectionEnabled(const QString& typeStr);
    bool allowDeltaLOnly(const QString& typeStr, int index);
    bool deltaIsLab(const QString& typeStr, int index);
    bool isColorCorrectionAllowed(const QString& profileType = QString());
    bool isColorEditAllowed();
    void setColorCorrectionProfile(const QString& path);
    void setSetupColorCorrectionsAllowed(bool isAllowed = true);
    void setupColorCorrections();
    double getGrayCorrectionChromaMaxRange() { return kGrayChromaMaxRange; }
    double getGrayCorrectionChromaMaxReduction() { return kGrayChromaMaxReduction; }
    double getGrayCorrectionChromaRange() { return m_grayChromaRange; }
    double getGrayCorrectionChromaReduction() { return m_grayChromaReduction; }
    // A new value reaches the model 500 ms after the last change, or at once
    // with `immediately`. Values that are no numbers are ignored; others are
    // held to 0 .. the largest value offered.
    void setGrayCorrectionChromaRange(double value, bool immediately = false);
    void setGrayCorrectionChromaReduction(double value, bool immediately = false);
    void catchTimedoutGrayCorrectionChromaRange();
    void catchTimedoutGrayCorrectionChromaReduction();
    void catchEditedProfilePath(const QString& profilePath);
    void catchPatchInfo(bool show, QPoint pos, bool isGrey, bool QCisCustom, QColor refColor, QColor profColor,
                        double refL, double refA, double refB, double refC, double refH, double profL, double profA,
                        double profB, double profC, double profH, double delL, double delA, double delB, double delC,
                        double delH, double delAB, double delE, double avgDE, double maxDE);
    void catchColorPicker(QPoint pos);
    void toggleColorPicker(bool selectedColor);
    void hideColorPicker();
    void catchPickerValuesChanged();
    void catchDeltaEThresholdsChanged();
    bool getShowSignalPatchColors();
    void emitSignalCorrectionEnabledChanged() { emit signalCorrectionEnabledChanged(); }

public:
    static constexpr double kGrayChromaMaxRange = 100.0;
    static constexpr double kGrayChromaMaxReduction = 10.0;
    bool isColorCorrectionChosen(int flags) const;
    // The colour picker's magnifier registers itself here (null when QML
    // destroys it); not owned.
    void setMagnifier(ombrelQtMagnifierIF* magnifier) { m_magnifier = magnifier; }
    ombrelQtMagnifierIF* magnifier() const { return m_magnifier; }
    bool isCorrectionsSetupAllowed() const { return m_correctionsSetupAllowed; }
    // A number as the patch popup shows it: fixed point, one decimal, and
    // never "-0.0".
    static QString oneDecimalText(double value);

    // ======================================================================
    // Start-up: the pages' view of the controller, and moving the jobs of an
    // older installation (ombrelQt_Startup.cpp)
    // ======================================================================

    // Sets the eleven context properties the pages read: the controller
    // itself ("ombrelQt") and its maps.
    void publishToQml(QQmlContext* context);

    // Copies the folder tree `source` into `target`, skipping files whose
    // bytes are already equal there and replacing (whole, never half
    // written) those that differ. Linked files and folders are not followed:
    // a link could reach outside the tree or loop. False when the source is
    // no folder or a file could not be copied (the copy stops there).
    static bool copyFolder(const QString& source, const QString& target);
    // The SHA-1 digest of the file's bytes (20 bytes); empty when the file
    // cannot be read.
    static QByteArray fileSha1(const QString& path);

signals:
    void sortingJobsChanged();
    void imagePreLoaded();
    void imageLoaded();
    void currentJobIndexChanged();
    void currentJobNameChanged();
    void currentJobReset();
    void currentJobLostFocus();
    void setShowIntroMessage(bool show);
    void targetSelectionCompleted();
    void signalProfilingSuccess();
    void signalCorrectionEnabledChanged();
    void measureModeChanged();
    void hasImageProfileChanged();
    void referenceChanged();

private:
    // --- Core ------------------------------------------------------------------
    // Links and dialogs; checks (in debug builds) that no editing slot holds
    // the job-state mutex. Null without desktop services.
    DesktopServicesIF* desktop();
    qint64 now() const;
    // The expert-setting keys of `currentJob` after the working job's
    // settings changed.
    void publishExpertKeys();

    ombrelQtFolders m_folders;
    Clock m_clock;
    DpiSource m_dpiSource;
    QStringList m_commandLine;
    bool m_commandLineGiven = false;

    // --- Profiling area -------------------------------------------------------------
    // Names the compare profile and takes the path of that name in the list
    // (empty when the list has none); the view is not touched.
    void nameCompareProfile(const QString& profileName);

    // --- Jobs area ------------------------------------------------------------------
    // The picture and definition file of a job's custom target.
    void storeCustomTargetFiles(const QString& jobName, const QString& text);

    QStringList m_autoJobs;
    QStringList m_fixedJobs;
    bool m_sortingAutomatic = true;
    bool m_orderSaved = false;
    QString m_movedJobName;
    int m_movedJobFrom = -1;
    int m_movedJobTo = -1;

    // --- Core state --------------------------------------------------------------
    bool m_commandLineDone = false;
    double m_unitScale = 1.0;
    double m_fontFactor = 0.72;
    double m_referenceWidth = 1200.0;
    double m_referenceHeight = 800.0;
    std::unique_ptr<k4_JobListIF> m_jobList;
    QQmlPropertyMap m_props;
    QQmlPropertyMap m_currentJob;
    QQmlPropertyMap m_allJobs;
    QQmlPropertyMap m_allEnabledJobs;
    QQmlPropertyMap m_allTargets;
    QQmlPropertyMap m_allSets;
    QQmlPropertyMap m_allProfiles;
    QQmlPropertyMap m_allCurrentReferences;
    QQmlPropertyMap m_qaPatchInfo;
    QQmlPropertyMap m_qaColorPicker;
    k4_QaColorCorrections m_corrections;
    bool m_correctionsSetupAllowed = false;
    double m_grayChromaRange = 10.0;
    double m_grayChromaReduction = 1.0;
    QTimer m_grayChromaRangeTimer;
    QTimer m_grayChromaReductionTimer;
    QPoint m_hoveredPatch{-1, -1}; // column, row
    k4_Job* m_currentJobPtr = nullptr;
    std::unique_ptr<k4_Job> m_scratchJob;
    ombrelQtChartItemIF* m_chartItem = nullptr;
    QString m_jobProfilePath;
    QString m_compareProfilePath;
    QString m_currentReferenceName;
    bool m_compareProfileActive = false;
    bool m_compareReferenceActive = false;
    bool m_measureMode = false;
    QMutex m_editMutex;
    std::vector<std::unique_ptr<TargetDescription>> m_targetDefinitions;
    // A chart's reference as a definition holds it.
    struct ChartReference {
        QString file;
        QString folder;
        QString name;
        QString data;
        static ChartReference of(const TargetDescription& definition);
        void applyTo(TargetDescription& definition) const;
    };
    // What the definitions held (by chart name) before the job shown lent
    // them its references. The job shown lends them only while it is shown,
    // so a new job, or a chart added to another job, starts with the chart's
    // own reference: the one its file names, or the one chosen for it since
    // the program started.
    std::map<QString, ChartReference> m_lentReferences;
    QString m_previousMainTitle;
    QString m_profileNameTag;
    bool m_jobShown = false;
    // Start of the save guard on the clock; -1 when not armed.
    qint64 m_saveGuardStart = -1;
    QString m_profilingStage;
    k4_Application* m_application = nullptr;
    DesktopServicesIF* m_desktop = nullptr;

    // --- Targets, shots and reference files ------------------------------------
    // setSelectedTarget without its signal, for the slots that hold the
    // job-state mutex and signal after releasing it; false when nothing was
    // published.
    bool applySelectedTarget(const QString& name, bool select);
    // currentJob "targets" (with `current` marked) and "currentTargetShots".
    void publishTargetsAndShots(int current);
    // The reference folder's files (names only, by name).
    void listReferenceFolder();
    // <reference folder>/<name> for a plain file name in a known folder; "" otherwise.
    QString referencePath(const QString& name) const;
    // Whether the reference file at `path` belongs to the chart `targetName`
    // of the working job (or, without it there, to its definition); when it
    // does not, the user is told which file (`shownName`, else the file's
    // name) and why, and false. A path that is no regular file is refused
    // without being opened, and no read waits. `bytes`, when given, takes
    // the file as it was checked.
    bool referenceFitsChart(const QString& targetName, const QString& path, const QString& shownName = QString(),
                            QByteArray* bytes = nullptr);
    // A reference refused or not written, told with the error icon.
    void tellReferenceError(const QString& title, const QString& message);

    QString m_referenceFolder;
    QStringList m_referenceNames;

    // --- Spot measuring ---------------------------------------------------------
    // Registers the reading hand-over and the instrument's dialogs with the
    // driver; released with the controller.
    void connectInstrument();
    void releaseInstrument();
    // The columns and rows of the grid measured; false when there is none.
    bool measuredGrid(int& columns, int& rows) const;
    // Moves the pointer index over ignored patches.
    void skipIgnoredPatches();
    // The sample of a set of `count` samples that belongs to the patch in
    // `cell` (row-major over every cell) with `patchesBefore` patches that
    // are not ignored before it: the cell when the set has a sample per
    // cell, else that count.
    static int sampleIndexFor(int count, int columns, int rows, int cell, int patchesBefore);

    int m_measuredIndex = 0;
    int m_pointerIndex = 0;
    bool m_instrumentConnected = false;

    // --- Profiling stage, profile names and comparison ----------------------------
    void setProgressKey(const char* key, double fraction);
    // The job whose loading progress the pages show.
    QPointer<k4_Job> m_progressJob;
    QList<QPair<QString, QString>> m_compareProfiles;

    // --- Colour corrections and colour picker -------------------------------------
    // Stores a gray-correction parameter and hands it on (now, or once the
    // timer runs out).
    void setGrayParameter(double value, bool immediately, double maximum, double& stored, QTimer& timer,
                          void (ombrelQt::*handOver)());
    ombrelQtMagnifierIF* m_magnifier = nullptr;
};
