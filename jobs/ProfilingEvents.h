#pragma once
// The events the profiling thread posts to the profiling manager, which turns
// them into its signals on the GUI thread.

#include <QEvent>
#include <QString>

enum ProfilingEventType {
    kProfilingProgressEvent = 1000,
    kProfilingDoneEvent = 1001,
    kProfilingAbortEvent = 1002,
    kProfilingTextEvent = 1003,
};

// Progress in tenths of a percent (0..1000).
class MyProgressEvent : public QEvent {
public:
    explicit MyProgressEvent(int value) : QEvent(QEvent::Type(kProfilingProgressEvent)), m_value(value) {}
    int value() const { return m_value; }

private:
    int m_value;
};

// The end of a batch: the engine's code and, after success, the profile path.
class MyDoneEvent : public QEvent {
public:
    MyDoneEvent(int error, const QString& path)
        : QEvent(QEvent::Type(kProfilingDoneEvent)), m_error(error), m_path(path)
    {
    }
    int error() const { return m_error; }
    QString path() const { return m_path; }

private:
    int m_error;
    QString m_path;
};

// The batch stopped because it was asked to.
class MyAbortEvent : public QEvent {
public:
    MyAbortEvent() : QEvent(QEvent::Type(kProfilingAbortEvent)) {}
};

// A text for the log (the profile a computation starts on).
class MyTextEvent : public QEvent {
public:
    explicit MyTextEvent(const QString& text) : QEvent(QEvent::Type(kProfilingTextEvent)), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
