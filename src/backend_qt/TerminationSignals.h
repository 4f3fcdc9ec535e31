// The signals that ask a process to end (SIGTERM, SIGINT, SIGHUP), turned from an end on the
// spot into an event of the GUI thread's Qt loop, so that a watcher of the run finishes its
// file first: a recording, a trace. No signal handler runs: the signals are blocked and read
// from a signalfd that a socket notifier watches, so the loop's next poll sees one. It runs
// every ending given, in order, and the process then ends by that same signal, as it would
// have without this. A signal the process was started to ignore stays ignored.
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
#include <vector>

class TerminationSignals {
public:
    using Ending = std::function<void(int signal)>;

    // Throws std::system_error when the signals cannot be taken over.
    TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    ~TerminationSignals();

    void onSignal(Ending ending) { endings_.push_back(std::move(ending)); }

    // Watches the signals from the calling thread's Qt event loop while it lives; made on a
    // thread with a Qt event dispatcher (a QCoreApplication's), and destroyed on it.
    class Watch {
    public:
        explicit Watch(TerminationSignals& watched);

    private:
        std::unique_ptr<QSocketNotifier> notifier_;
    };

private:
    [[noreturn]] void end(int signal);

    sigset_t taken_;
    sigset_t previousMask_;
    int descriptor_ = -1;
    std::vector<Ending> endings_;
};
