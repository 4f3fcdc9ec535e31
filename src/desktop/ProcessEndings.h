// The ways a process ends other than by main's return, turned into endings that run first, so
// that a watcher of the run finishes its files: a recording, a trace.
//
// The signals that ask a process to end (SIGTERM, SIGINT, SIGHUP) are turned from an end on
// the spot into an event of the GUI thread's Qt loop. No signal handler runs: the signals are
// blocked and read from a signalfd that a socket notifier watches, so the loop's next poll sees
// one. The endings run in order, and the process then ends by that same signal, as it would
// have without this. A signal the process was started to ignore stays ignored.
//
// An exit() made while a Watch lives, which Qt's platform plug-ins make when the connection to
// the display breaks, runs the endings too, on the thread that called it, before anything of
// the process is torn down; the exit then goes on with its status.
//
// Make it on the main thread before any other thread starts: threads inherit the blocked
// signals, and a thread that did not block them would end the process the default way. A
// signal that arrives while nothing watches waits for a Watch; one still waiting when this
// goes takes its default effect then.
#pragma once

#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ProcessEndings {
public:
    // Told what ends the process, in words for a reader ("SIGTERM ended the process").
    using Ending = std::function<void(const std::string& cause)>;

    // Throws std::system_error when the signals cannot be taken over.
    ProcessEndings();
    ProcessEndings(const ProcessEndings&) = delete;
    ProcessEndings& operator=(const ProcessEndings&) = delete;
    ~ProcessEndings();

    void onEnding(Ending ending) { endings_.push_back(std::move(ending)); }

    // Watches the signals from the calling thread's Qt event loop, and exit(), while it lives;
    // made on a thread with a Qt event dispatcher (a QCoreApplication's), and destroyed on it.
    class Watch {
    public:
        explicit Watch(ProcessEndings& watched);
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch();

    private:
        std::unique_ptr<QSocketNotifier> notifier_;
    };

private:
    [[noreturn]] void endBy(int signal);
    void runEndings(const std::string& cause);
    static void exiting();

    sigset_t taken_;
    sigset_t previousMask_;
    int descriptor_ = -1;
    std::vector<Ending> endings_;
    bool ended_ = false;
};
