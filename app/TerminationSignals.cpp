#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

// Shared with the handler: only what a handler may touch.
volatile std::sig_atomic_t g_received = 0;
int g_pipe[2] = {-1, -1};
bool g_taken = false; // an object has the handlers (GUI thread only)
struct sigaction g_previous[kSignalCount];
bool g_caught[kSignalCount] = {};

extern "C" void noteTermination(int signalNumber)
{
    if (g_received == 0)
        g_received = signalNumber;
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds the news.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_taken)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "TerminationSignals: no pipe for the signals:" << std::strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_received = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    // Back to the default once caught: a second signal ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < kSignalCount; ++i) {
        // A signal the program was started to ignore (nohup, a shell's
        // background job) stays ignored.
        g_caught[i] = ::sigaction(kSignals[i], nullptr, &g_previous[i]) == 0 && g_previous[i].sa_handler != SIG_IGN
                      && ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    g_taken = m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        if (g_caught[i])
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_taken = false;
}

int TerminationSignals::received() const
{
    return m_installed ? int(g_received) : 0;
}

int TerminationSignals::exec()
{
    // A signal that came before the loop ran asked for a quit with no loop
    // to end; it is asked again from within the loop, so that the program
    // ends through the same steps as after a close.
    if (const int signalNumber = received()) {
        qInfo().noquote() << "signal" << signalNumber << "during start-up: the program ends as a close ends it";
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return QCoreApplication::exec();
}

void TerminationSignals::readPipe()
{
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // The one signal it takes: a second one has ended the process already.
    m_notifier->setEnabled(false);
    const int signalNumber = received();
    qInfo().noquote() << "signal" << signalNumber << "received: the program ends as a close ends it";
    emit arrived(signalNumber);
}
