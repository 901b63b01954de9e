#pragma once
// The two functions a profiling run places in the engine's ProgressCallbacks:
// progress goes to the GUI thread as a progress event, and the engine polls
// the run's abort flag. The profiling thread manager implements
// ProfilingRunIF and registers the running thread for the run; the engine
// sees only the two plain functions. Header-only, so lower subsystems and
// tests can use it without linking the jobs library.

#include <atomic>
#include <cstdint>

class ProfilingRunIF {
public:
    virtual ~ProfilingRunIF() = default;
    // Posts a progress event carrying 0..1000 (tenths of a percent) to the GUI thread.
    virtual void postProgressEvent(int32_t tenthsOfPercent) = 0;
    // The running thread's abort flag, read under that thread's mutex.
    virtual bool abortRequested() = 0;
};

// The profiling thread that is running, or null when none is.
inline std::atomic<ProfilingRunIF*> runningProfilingRun{nullptr};

// Whole percent of done / total, posted times 10; nothing without a running
// thread. A total of 0 or less reports 0.
inline void profilingProgress(int32_t done, int32_t total)
{
    ProfilingRunIF* run = runningProfilingRun.load();
    if (!run)
        return;
    const int64_t percent = total > 0 ? int64_t(done) * 100 / total : 0;
    run->postProgressEvent(int32_t(percent * 10));
}

// Non-zero when the running thread was asked to stop; 0 without one.
inline int32_t profilingAbortRequested()
{
    ProfilingRunIF* run = runningProfilingRun.load();
    return run && run->abortRequested() ? 1 : 0;
}
