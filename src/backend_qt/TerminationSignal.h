// Turns SIGTERM into an orderly end on the GUI thread: the signal handler only writes a byte
// to a pipe, and Qt's event handling, which the loop runs whenever it polls or waits, sees the
// pipe and calls `onSignal` there, where files may be written. After `onSignal` the process
// ends by SIGTERM as it would have without this. One at a time; the previous disposition is
// restored when it goes.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <signal.h>

class TerminationSignal {
public:
    // Throws std::system_error when the pipe or the handler cannot be set up.
    explicit TerminationSignal(std::function<void()> onSignal);
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;
    ~TerminationSignal();

private:
    void received();

    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_ {};
};
