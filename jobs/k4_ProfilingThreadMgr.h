#pragma once
// Runs profiling jobs on one thread and turns the thread's events into the
// manager's signals on the GUI thread. One run at a time: jobs are queued
// and started only while no run is going on.
//
// The manager lives until the process ends; when the application is about
// to quit, a running run is asked to stop and waited for.

#include "jobs/MyThread.h"
#include "jobs/k4_ProfilingThreadMgrIF.h"

class k4_ProfilingThreadMgr : public k4_ProfilingThreadMgrIF {
    Q_OBJECT
public:
    static k4_ProfilingThreadMgr* instance();

    // Managers of their own are for tests; the program uses instance().
    explicit k4_ProfilingThreadMgr(QObject* parent = nullptr);
    ~k4_ProfilingThreadMgr() override;

    // Queue jobs; false while a run goes on (see MyThread).
    bool setJobCount(int n);
    bool setJob(int index, const ProfilingJob& job);
    // Starts the queued jobs; false while a run goes on or with no job.
    bool start();
    bool isRunning() const override;
    void abort() override;

    // The engine's fit statistics of the last run's first job.
    FitStatistics lastFitStatistics() const { return m_thread.fitStatistics(); }
    MyThread& thread() { return m_thread; }

protected:
    void customEvent(QEvent* event) override;

private:
    MyThread m_thread;
};
