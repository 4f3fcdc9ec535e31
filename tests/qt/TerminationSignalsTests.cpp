// The ending signals taken over for a watcher of the run: one that arrives waits for the Qt
// loop, which runs the endings in order and then lets the signal end the process as it would
// have; a signal the process was started to ignore stays ignored. Each case runs in a child
// process, since it ends by the signal or changes the process's signal mask.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "QtFixture.h"
#include "TerminationSignals.h"

namespace {

// Lets Qt's loop run for up to `milliseconds`, as the backend's polls and waits do.
void runQtLoop(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(TerminationSignals, RunTheEndingsInTheLoopThenEndTheProcessByTheSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                TerminationSignals taken;
                taken.onSignal([](int arrived) { std::fprintf(stderr, "first %d\n", arrived); });
                taken.onSignal([](int arrived) { std::fprintf(stderr, "second %d\n", arrived); });
                qtApplication();
                std::raise(signal);
                std::fprintf(stderr, "went on\n"); // blocked: nothing has run yet
                TerminationSignals::Watch watch(taken);
                runQtLoop(10'000);
                std::_Exit(3);
            },
            ::testing::KilledBySignal(signal),
            "went on\nfirst " + std::to_string(signal) + "\nsecond " + std::to_string(signal) +
                "\n");
    }
}

TEST(TerminationSignals, LeaveASignalTheProcessIgnoresIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            TerminationSignals taken;
            taken.onSignal([](int) { std::fprintf(stderr, "ending ran\n"); });
            qtApplication();
            TerminationSignals::Watch watch(taken);
            std::raise(SIGHUP);
            runQtLoop(300);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
