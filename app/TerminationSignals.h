#pragma once
// The system ends desktop programs with SIGTERM (the user logs out, the
// machine shuts down), and a terminal ends the program it started with
// SIGINT (Ctrl+C) or SIGHUP (the terminal closed). Left to their default
// these kill the process on the spot, so nothing a close does happens: the
// per-process working folder with the shot's conversions stays behind in the
// temporary folder, a profiling run is cut off half-way. While a
// TerminationSignals lives, these signals instead ask the event loop to end,
// as closing the window does: the run stops, the program's parts go down in
// their order and the working folder is removed when the process ends.
//
// The handler only notes the signal and writes one byte into a pipe (nothing
// else is safe inside a handler); the event loop hears the byte through a
// socket notifier. A second such signal ends the process at once, as without
// the handler, so a program that does not end can still be ended. A signal
// the program was started to ignore (nohup) stays ignored.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object at a time in a process (a second one
    // installs nothing). The application object must exist.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts back the handlers found.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isInstalled() const { return m_installed; }
    // The signal that came first (SIGTERM, SIGINT or SIGHUP), 0 while none
    // has; known as it arrives, before the event loop hears of it.
    int received() const;

    // The application's event loop and its exit code. When a signal came
    // before the loop could run (during start-up, where a quit is lost),
    // the loop runs only to end at once, as after a close.
    int exec();

signals:
    // On the event loop, once, for the first signal. The program connects
    // it to the application's quit.
    void arrived(int signalNumber);

private:
    void readPipe();

    bool m_installed = false;
    QSocketNotifier* m_notifier = nullptr;
};
