#include "jobs/k4_JobList.h"

#include "jobs/k4_Job.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

k4_JobListIF* k4_JobListIF::create(const QString& jobsFolder, const QString& filmCurveFolder,
                                   const QString& temporaryFolder)
{
    return new k4_JobList(jobsFolder, filmCurveFolder, temporaryFolder);
}

// The folder's own listing order differs between file systems; the list
// always sorts by the names' character codes ("A.xml" before "b.xml").
QStringList k4_JobList::jobFiles(const QString& jobsFolder)
{
    QStringList files;
    const QDir folder(jobsFolder);
    if (jobsFolder.isEmpty() || !folder.exists())
        return files;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Readable, QDir::NoSort);
    QStringList names;
    for (const QFileInfo& entry : entries)
        if (entry.fileName().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            names.append(entry.fileName());
    std::sort(names.begin(), names.end());
    for (const QString& name : qAsConst(names))
        files.append(folder.absoluteFilePath(name));
    return files;
}

k4_JobList::k4_JobList(const QString& jobsFolder, const QString& filmCurveFolder, const QString& temporaryFolder)
    : m_filmCurveFolder(filmCurveFolder)
    , m_temporaryFolder(temporaryFolder)
{
    for (const QString& path : jobFiles(jobsFolder)) {
        k4_Job* job = addEmptyJob();
        job->readFromXML(path);
    }
}

k4_JobList::~k4_JobList() = default;

k4_Job* k4_JobList::findJobById(const QString& jobId)
{
    for (const auto& job : m_jobs)
        if (job->jobId() == jobId)
            return job.get();
    return nullptr;
}

const k4_Job* k4_JobList::findJobById(const QString& jobId) const
{
    return const_cast<k4_JobList*>(this)->findJobById(jobId);
}

k4_Job* k4_JobList::jobAt(int index)
{
    return index >= 0 && index < count() ? m_jobs[size_t(index)].get() : nullptr;
}

const k4_Job* k4_JobList::jobAt(int index) const
{
    return const_cast<k4_JobList*>(this)->jobAt(index);
}

QStringList k4_JobList::jobIds() const
{
    QStringList ids;
    for (const auto& job : m_jobs)
        ids.append(job->jobId());
    return ids;
}

QString k4_JobList::jobName(const QString& jobId) const
{
    const k4_Job* job = findJobById(jobId);
    return job ? job->name() : QString();
}

JobTargetSummary k4_JobList::jobSummary(const QString& jobId) const
{
    const k4_Job* job = findJobById(jobId);
    return job ? job->currentTargetSummary() : JobTargetSummary();
}

QPixmap k4_JobList::jobPixmap(const QString& jobId)
{
    k4_Job* job = findJobById(jobId);
    return job ? job->targetPixmap(-1) : QPixmap();
}

bool k4_JobList::moveJob(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return false;
    auto job = std::move(m_jobs[size_t(from)]);
    m_jobs.erase(m_jobs.begin() + from);
    m_jobs.insert(m_jobs.begin() + to, std::move(job));
    return true;
}

k4_Job* k4_JobList::addJob(const QString& profileName, const QString& chartImagePath, const QString& whiteImagePath)
{
    m_jobs.push_back(std::make_unique<k4_Job>(m_filmCurveFolder, m_temporaryFolder, profileName, chartImagePath,
                                              whiteImagePath));
    return m_jobs.back().get();
}

k4_Job* k4_JobList::addEmptyJob()
{
    m_jobs.push_back(std::make_unique<k4_Job>(m_filmCurveFolder, m_temporaryFolder));
    return m_jobs.back().get();
}

void k4_JobList::sortJobList(const QStringList& names)
{
    std::vector<bool> placed(m_jobs.size(), false);
    std::vector<std::unique_ptr<k4_Job>> sorted;
    sorted.reserve(m_jobs.size());
    for (const QString& name : names) {
        bool found = false;
        for (size_t i = 0; i < m_jobs.size() && !found; ++i)
            if (!placed[i] && m_jobs[i]->name() == name) {
                placed[i] = true;
                found = true;
                sorted.push_back(std::move(m_jobs[i]));
            }
        if (!found)
            qDebug().noquote() << "sortJobList: did not find job named:" << name << "\n";
    }
    for (size_t i = 0; i < m_jobs.size(); ++i)
        if (!placed[i]) {
            qDebug().noquote() << "sortJobList: job not sorted, added at the end of the list:" << m_jobs[i]->name()
                               << "\n";
            sorted.push_back(std::move(m_jobs[i]));
        }
    m_jobs = std::move(sorted);
}
