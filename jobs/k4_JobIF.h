#pragma once
// A profiling job as the controller and the chart views use it: its identity,
// its charts (target descriptions, chart models, patch grids) with their
// shots, expert settings, the profile it will make, and the XML texts of its
// file and of the pages. Image loading reports through the signals.

#include "jobs/JobTargetSummary.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class PatchGrid;
class Spectrum;
class Target;
class TargetDescription;
class k4_jobExpertSettings;

class k4_JobIF : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~k4_JobIF() override = default;

    // Job_ID.
    virtual QString jobId() const = 0;
    // The human-readable name, else the Job_ID.
    virtual QString name() const = 0;
    virtual void setName(const QString& name) = 0;
    // Null when the current index names no description.
    virtual TargetDescription* currentTarget() const = 0;
    virtual QString currentTargetVendor() const = 0;
    virtual bool isInitiallyDisabled() const = 0;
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

    virtual QStringList chartImageFileNames() const = 0;
    // Chart image path (or its file name) of target `index`; -1: the current.
    virtual QString chartImageFileName(int index) const = 0;
    virtual QString chartImagePath(int index) const = 0;
    virtual QString whiteImageFileName() const = 0;
    virtual QString whiteImagePath() const = 0;

    virtual k4_jobExpertSettings* expertSettings() = 0;
    virtual bool isC1InsteadOfDCP() const = 0;
    virtual Target* currentTargetData() = 0;
    virtual Target* targetData() = 0;
    virtual Target* lastTargetData() = 0;
    virtual PatchGrid* currentPatchGrid() = 0;
    virtual QStringList chartImagePaths() const = 0;
    virtual int currentTargetIndex() const = 0;

signals:
    void chartImageProgress(double progressFraction);
    void chartImageLoaded(bool success, QString missingCurve);
    void chartImageLoading(bool loading);
    void chartC1TifProgress(double progressFraction);
    void chartC1TifLoaded(int code);
    void chartWhiteProgress(double progressFraction);
    void chartWhiteLoaded(bool success);
};
