#include "jobs/k4_ProfilingThreadMgr.h"

#include "jobs/ProfilingEvents.h"
#include "jobs/ProfilingFiles.h"

#include <QCoreApplication>
#include <QDebug>

#include <mutex>

k4_ProfilingThreadMgrIF* k4_ProfilingThreadMgrIF::instance()
{
    return k4_ProfilingThreadMgr::instance();
}

// Never deleted: it answers until the process ends. Its thread must not
// outlive the application object, so the run stops when the program quits.
k4_ProfilingThreadMgr* k4_ProfilingThreadMgr::instance()
{
    static std::mutex creation;
    static k4_ProfilingThreadMgr* manager = nullptr;
    std::lock_guard<std::mutex> lock(creation);
    if (!manager) {
        manager = new k4_ProfilingThreadMgr;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, manager, [] {
                manager->abort();
                manager->m_thread.wait();
            });
        }
    }
    return manager;
}

k4_ProfilingThreadMgr::k4_ProfilingThreadMgr(QObject* parent) : k4_ProfilingThreadMgrIF(parent), m_thread(this)
{
}

k4_ProfilingThreadMgr::~k4_ProfilingThreadMgr()
{
    m_thread.requestAbort();
    m_thread.wait();
}

bool k4_ProfilingThreadMgr::setJobCount(int n)
{
    return m_thread.setJobCount(n);
}

bool k4_ProfilingThreadMgr::setJob(int index, const ProfilingJob& job)
{
    return m_thread.setJob(index, job);
}

bool k4_ProfilingThreadMgr::start()
{
    return m_thread.startRun();
}

bool k4_ProfilingThreadMgr::isRunning() const
{
    return m_thread.isRunning();
}

void k4_ProfilingThreadMgr::abort()
{
    if (m_thread.isRunning())
        m_thread.requestAbort();
}

void k4_ProfilingThreadMgr::customEvent(QEvent* event)
{
    switch (int(event->type())) {
    case kProfilingProgressEvent:
        emit signalProfileCreationProgress(static_cast<MyProgressEvent*>(event)->value() / 1000.0);
        break;
    case kProfilingDoneEvent: {
        // The thread posts this last: once it has ended, whoever hears the
        // signal may start the next run.
        m_thread.wait();
        const auto* done = static_cast<MyDoneEvent*>(event);
        if (done->error() == 0) {
            for (int i = 0; i < m_thread.jobCount(); ++i) {
                const ProfilingJob* job = m_thread.job(i);
                removeProfilingTempFiles(QString::fromUtf8(job->measurementPath), QString::fromUtf8(job->devicePath));
            }
            emit signalProfileCreationDone(done->path());
        } else {
            // The run's files stay for a look at what went wrong.
            removeProfilingTempFiles(QString(), QString());
            emit signalProfileCreationError(done->error());
        }
        break;
    }
    case kProfilingAbortEvent:
        m_thread.wait();
        emit signalProfileCreationAborted();
        break;
    case kProfilingTextEvent:
        break;
    default:
        qDebug("unknown custom event.\n");
        break;
    }
}
