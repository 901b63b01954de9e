// The signals with which the system or a terminal ends the program, raised
// in this process while the program's handlers are in: each is heard on the
// event loop as a request to end (what the program connects to its quit),
// and the process goes on. The program's own process is ended so in the road
// tests (RoadProgramEnd).
#include "app/TerminationSignals.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QList>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

TEST(TerminationSignals, EachSignalIsHeardOnTheEventLoop)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        TerminationSignals termination;
        ASSERT_TRUE(termination.isInstalled());
        QList<int> heard;
        QObject::connect(&termination, &TerminationSignals::arrived, [&](int s) { heard << s; });
        ASSERT_EQ(::raise(signalNumber), 0);
        EXPECT_EQ(termination.received(), signalNumber) << "known as it arrives";
        EXPECT_TRUE(heard.isEmpty()) << "the handler itself calls nothing";
        EXPECT_TRUE(testsupport::waitFor([&] { return !heard.isEmpty(); }, 10000));
        testsupport::waitFor([] { return false; }, 50);
        EXPECT_EQ(heard, QList<int>{signalNumber}) << "heard once";
    }
}

// A signal during start-up, before the event loop runs (a quit then would
// be lost, and the program would go on): the loop ends as soon as it runs,
// through the steps of a close.
TEST(TerminationSignals, ASignalBeforeTheEventLoopEndsItAsSoonAsItRuns)
{
    TerminationSignals termination;
    ASSERT_TRUE(termination.isInstalled());
    EXPECT_EQ(termination.received(), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    int aboutToQuit = 0;
    QObject listener;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &listener, [&] { ++aboutToQuit; });
    EXPECT_EQ(termination.exec(), 0);
    EXPECT_EQ(aboutToQuit, 1);

    TerminationSignals second;
    EXPECT_FALSE(second.isInstalled()) << "one at a time";
}

// Started to ignore a signal (nohup ignores SIGHUP), the program keeps
// ignoring it, and has it ignored again once the handlers go.
TEST(TerminationSignals, ASignalStartedIgnoredStaysIgnored)
{
    struct sigaction ignore {}, before {}, after {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        TerminationSignals termination;
        ASSERT_TRUE(termination.isInstalled());
        ASSERT_EQ(::raise(SIGHUP), 0);
        testsupport::waitFor([] { return false; }, 50);
        EXPECT_EQ(termination.received(), 0);
    }
    ASSERT_EQ(::sigaction(SIGHUP, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}
