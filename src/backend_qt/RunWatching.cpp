#include "RunWatching.h"

#include "QtBackend.h"
#include "loop/MessageLoop.h"
#include "watch/TraceWriter.h"

namespace {

// Often enough that the file follows the run closely, seldom enough to cost nothing.
constexpr int DrainMilliseconds = 250;

} // namespace

RunWatching::RunWatching(QtBackend& backend, TraceWriter& trace)
    : backend_(backend), trace_(trace), watcher_(backend.clock(), pending_),
      termination_([this] { finish(); })
{
    observers_.add(watcher_);
    MessageLoop::current().observe(&observers_);
    backend_.onErrorBox = [this](const AnsiString& caption, const AnsiString& text) {
        watcher_.errorBoxShown(caption, text);
    };
    QObject::connect(&drainTimer_, &QTimer::timeout, [this] { drain(); });
    drainTimer_.start(DrainMilliseconds);
}

RunWatching::~RunWatching()
{
    backend_.onErrorBox = nullptr;
    MessageLoop::current().observe(nullptr);
}

void RunWatching::drain()
{
    pending_.drainInto(trace_);
}

void RunWatching::finish()
{
    drainTimer_.stop();
    watcher_.finish();
    drain();
    trace_.close();
}
