#pragma once
// The process-wide profiling manager as the chart views see it: whether a
// run is going on, stopping it, and the four signals through which a run
// reports on the GUI thread.

#include <QObject>
#include <QString>

class k4_ProfilingThreadMgrIF : public QObject {
    Q_OBJECT
public:
    // The one manager, created on first use (from the GUI thread).
    static k4_ProfilingThreadMgrIF* instance();

    ~k4_ProfilingThreadMgrIF() override = default;

    virtual bool isRunning() const = 0;
    // Asks a running run to stop; it ends with signalProfileCreationAborted.
    virtual void abort() = 0;

signals:
    void signalProfileCreationAborted();
    // The profile's path, with "/" separators.
    void signalProfileCreationDone(QString path);
    // The engine's result code.
    void signalProfileCreationError(int code);
    // Progress as a fraction 0..1.
    void signalProfileCreationProgress(double fraction);

protected:
    using QObject::QObject;
};
