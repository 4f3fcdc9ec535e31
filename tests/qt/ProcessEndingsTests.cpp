// The process's endings taken over for a watcher of the run: an ending signal that arrives
// waits for the Qt loop, which runs the endings in order and then lets the signal end the
// process as it would have; a signal the process was started to ignore stays ignored; an
// exit() while a Watch lives runs the endings first, and keeps its status. Each case runs in a
// child process, since it ends the process or changes its signal mask.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QtFixture.h"
#include "desktop/ProcessEndings.h"

namespace {

// Lets Qt's loop run for up to `milliseconds`, as the backend's polls and waits do.
void runQtLoop(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(ProcessEndings, RunTheEndingsInTheLoopThenEndTheProcessByTheSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                ProcessEndings taken;
                taken.onEnding([](const std::string& cause) {
                    std::fprintf(stderr, "first: %s\n", cause.c_str());
                });
                taken.onEnding([](const std::string&) { std::fprintf(stderr, "second\n"); });
                qtApplication();
                std::raise(signal);
                std::fprintf(stderr, "went on\n"); // blocked: nothing has run yet
                ProcessEndings::Watch watch(taken);
                runQtLoop(10'000);
                std::_Exit(3);
            },
            ::testing::KilledBySignal(signal),
            "went on\nfirst: SIG" + std::string(::sigabbrev_np(signal)) +
                " ended the process\nsecond\n");
    }
}

TEST(ProcessEndings, LeaveASignalTheProcessIgnoresIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            ProcessEndings taken;
            taken.onEnding([](const std::string&) { std::fprintf(stderr, "ending ran\n"); });
            qtApplication();
            ProcessEndings::Watch watch(taken);
            std::raise(SIGHUP);
            runQtLoop(300);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ProcessEndings, RunTheEndingsOnceAtAnExitWhileWatchedAndKeepItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ProcessEndings taken;
            taken.onEnding([](const std::string& cause) {
                std::fprintf(stderr, "ending: %s\n", cause.c_str());
            });
            qtApplication();
            {
                const ProcessEndings::Watch gone(taken);
            }
            const ProcessEndings::Watch watch(taken);
            std::fprintf(stderr, "exiting\n");
            std::exit(5);
        },
        ::testing::ExitedWithCode(5),
        "exiting\nending: the process exited before the program ended: its display went away\n$");
    // Once the watch is gone, an exit is the program's own end.
    EXPECT_EXIT(
        {
            ProcessEndings taken;
            taken.onEnding([](const std::string&) { std::fprintf(stderr, "ending ran\n"); });
            qtApplication();
            {
                const ProcessEndings::Watch gone(taken);
            }
            std::fprintf(stderr, "exiting\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "exiting\n$");
}

} // namespace
