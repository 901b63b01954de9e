#pragma once
// All jobs the program knows: one per job file of the Jobs folder, plus the
// jobs added while it runs. Jobs are found by Job_ID or position; the list
// owns them, and a rebuilt list replaces every job, so nobody keeps a job
// pointer across a rebuild.

#include "jobs/JobTargetSummary.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class k4_Job;

class k4_JobListIF : public QObject {
    Q_OBJECT
public:
    // A new list over the job files of `jobsFolder`, in file-name order; the
    // caller owns it. The two folders go to every job the list makes.
    static k4_JobListIF* create(const QString& jobsFolder, const QString& filmCurveFolder,
                                const QString& temporaryFolder);

    ~k4_JobListIF() override = default;

    virtual int size() const = 0;
    virtual int count() const = 0;
    // The first job with that Job_ID, or null.
    virtual k4_Job* findJobById(const QString& jobId) = 0;
    virtual const k4_Job* findJobById(const QString& jobId) const = 0;
    // Null for an index outside 0 .. count - 1.
    virtual k4_Job* jobAt(int index) = 0;
    virtual const k4_Job* jobAt(int index) const = 0;
    virtual QStringList jobIds() const = 0;
    // The job's name (human-readable name, else Job_ID); "" when none has the ID.
    virtual QString jobName(const QString& jobId) const = 0;
    virtual JobTargetSummary jobSummary(const QString& jobId) const = 0;
    virtual QPixmap jobPixmap(const QString& jobId) = 0;
    // Moves the job at `from` so that it ends at `to`; false, and no change,
    // unless both lie in 0 .. count - 1.
    virtual bool moveJob(int from, int to) = 0;
    // A new job for one shot (see k4_Job's five-argument constructor).
    virtual k4_Job* addJob(const QString& profileName, const QString& chartImagePath,
                           const QString& whiteImagePath) = 0;
    virtual k4_Job* addEmptyJob() = 0;
    // Puts the jobs named in `names` first, in that order; the others follow
    // in their present order.
    virtual void sortJobList(const QStringList& names) = 0;

signals:
    void signalStatusPrepare(int);

protected:
    using QObject::QObject;
};
