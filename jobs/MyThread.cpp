#include "jobs/MyThread.h"

#include "jobs/MakeProfile.h"
#include "jobs/ProfilingEvents.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

MyThread::MyThread(QObject* manager, QObject* parent) : QThread(parent), m_manager(manager), m_maker(makeProfile)
{
}

// The engine holds pointers into the jobs while it runs.
MyThread::~MyThread()
{
    requestAbort();
    wait();
}

bool MyThread::setJobCount(int n)
{
    if (isRunning() || n < 0)
        return false;
    m_jobs.assign(size_t(n), ProfilingJob());
    return true;
}

bool MyThread::setJob(int index, const ProfilingJob& job)
{
    if (isRunning() || index < 0 || index >= int(m_jobs.size()) || !job.hasPaths())
        return false;
    m_jobs[size_t(index)] = job;
    return true;
}

const ProfilingJob* MyThread::job(int index) const
{
    return index >= 0 && index < int(m_jobs.size()) ? &m_jobs[size_t(index)] : nullptr;
}

// The flag is cleared here, before the thread exists, so that an abort asked
// for at once after the start is not lost.
bool MyThread::startRun()
{
    if (isRunning())
        return false;
    bool runnable = false;
    for (const ProfilingJob& job : m_jobs)
        runnable = runnable || job.hasPaths();
    if (!runnable)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        m_abort = false;
        m_statistics = FitStatistics{};
    }
    start(QThread::InheritPriority);
    return true;
}

void MyThread::requestAbort()
{
    QMutexLocker lock(&m_mutex);
    m_abort = true;
}

bool MyThread::abortRequested()
{
    QMutexLocker lock(&m_mutex);
    return m_abort;
}

FitStatistics MyThread::fitStatistics() const
{
    QMutexLocker lock(&m_mutex);
    return m_statistics;
}

void MyThread::postProgressEvent(int32_t tenthsOfPercent)
{
    QCoreApplication::postEvent(m_manager, new MyProgressEvent(tenthsOfPercent));
}

void MyThread::run()
{
    runningProfilingRun.store(this);
    m_error = 0;
    bool first = true;
    for (const ProfilingJob& job : m_jobs) {
        if (!job.hasPaths())
            continue;
        QCoreApplication::postEvent(m_manager, new MyTextEvent(QString::fromUtf8(job.profilePath)));
        FitStatistics statistics{};
        m_error = m_maker(job, profilingProgress, profilingAbortRequested, &statistics);
        if (first) {
            QMutexLocker lock(&m_mutex);
            m_statistics = statistics;
        }
        first = false;
        if (m_error != 0) {
            qDebug().noquote() << "Error creating profile " + QString::fromUtf8(job.profilePath);
            break;
        }
    }

    if (abortRequested()) {
        QCoreApplication::postEvent(m_manager, new MyAbortEvent);
    } else {
        QString path;
        const ProfilingJob* firstJob = job(0);
        if (m_error == 0 && firstJob && !firstJob->profilePath.isEmpty())
            path = QString::fromUtf8(firstJob->profilePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QCoreApplication::postEvent(m_manager, new MyDoneEvent(m_error, path));
    }
    ProfilingRunIF* self = this;
    runningProfilingRun.compare_exchange_strong(self, nullptr);
}
