#pragma once
// The job list over the Jobs folder.

#include "jobs/k4_JobListIF.h"

#include <memory>
#include <vector>

class k4_JobList : public k4_JobListIF {
    Q_OBJECT
public:
    // Reads every "*.xml" of `jobsFolder` (any case) into a job of its own,
    // in ascending order of the file names' character codes; a missing folder
    // gives an empty list. A file that cannot be read still gives a job, named
    // after the file.
    k4_JobList(const QString& jobsFolder, const QString& filmCurveFolder, const QString& temporaryFolder);
    ~k4_JobList() override;

    int size() const override { return count(); }
    int count() const override { return int(m_jobs.size()); }
    k4_Job* findJobById(const QString& jobId) override;
    const k4_Job* findJobById(const QString& jobId) const override;
    k4_Job* jobAt(int index) override;
    const k4_Job* jobAt(int index) const override;
    QStringList jobIds() const override;
    QString jobName(const QString& jobId) const override;
    JobTargetSummary jobSummary(const QString& jobId) const override;
    QPixmap jobPixmap(const QString& jobId) override;
    bool moveJob(int from, int to) override;
    k4_Job* addJob(const QString& profileName, const QString& chartImagePath,
                   const QString& whiteImagePath) override;
    k4_Job* addEmptyJob() override;
    void sortJobList(const QStringList& names) override;

    // The job files of `jobsFolder` in list order (absolute paths).
    static QStringList jobFiles(const QString& jobsFolder);

private:
    QString m_filmCurveFolder;
    QString m_temporaryFolder;
    std::vector<std::unique_ptr<k4_Job>> m_jobs;
};
