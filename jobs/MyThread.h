#pragma once
// The profiling thread: runs a batch of queued profiling jobs through the
// engine, one after the other, and reports only by events posted to its
// manager. While it runs it is the engine's profiling run: the engine's
// progress becomes progress events and the engine polls its abort flag.
//
// Jobs are set on the GUI thread while the thread is idle; every item is a
// copy the thread owns.

#include "engine/EngineResultCodes.h"
#include "engine/ProfileRequest.h"
#include "jobs/ProfilingCallbacksIF.h"
#include "jobs/ProfilingJob.h"

#include <QMutex>
#include <QThread>

#include <vector>

class MyThread : public QThread, public ProfilingRunIF {
public:
    // Runs the engine for one job; replaceable for tests of the thread alone.
    using ProfileMaker = EngineCode (*)(const ProfilingJob&, void (*)(int32_t, int32_t), int32_t (*)(),
                                        FitStatistics*);

    explicit MyThread(QObject* manager, QObject* parent = nullptr);
    ~MyThread() override;

    // False while running. Otherwise n empty jobs replace the previous ones.
    bool setJobCount(int n);
    int jobCount() const { return int(m_jobs.size()); }
    // False while running, for an index outside the jobs, or without the
    // device, measurement or profile path.
    bool setJob(int index, const ProfilingJob& job);
    const ProfilingJob* job(int index) const;

    // Starts the batch with a clear abort flag; false while running.
    bool startRun();
    void requestAbort();

    // The engine's fit statistics of the first job of the last batch.
    FitStatistics fitStatistics() const;

    void setProfileMaker(ProfileMaker maker) { m_maker = maker; }

    // ProfilingRunIF, called by the engine on this thread.
    void postProgressEvent(int32_t tenthsOfPercent) override;
    bool abortRequested() override;

protected:
    void run() override;

private:
    QObject* m_manager;
    mutable QMutex m_mutex; // guards m_abort and m_statistics
    bool m_abort = false;
    FitStatistics m_statistics{};
    int m_error = 0;
    std::vector<ProfilingJob> m_jobs;
    ProfileMaker m_maker;
};
