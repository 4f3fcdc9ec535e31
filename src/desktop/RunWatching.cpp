#include "RunWatching.h"

#include "watch/TraceWriter.h"

namespace {

// The window redraws at most about 30 times a second; a trace alone is written out four
// times a second, often enough to follow the run, seldom enough to cost nothing.
constexpr int ViewMilliseconds = 33;
constexpr int TraceMilliseconds = 250;
// How far back the window looks.
constexpr SteadyTime ViewSpan = std::chrono::seconds(10);

} // namespace

RunWatching::RunWatching(Backend& backend, Watchers watchers, const RunWords& words)
    : trace_(watchers.trace)
{
    if (trace_ != nullptr)
        sinks_.add(*trace_);
    if (watchers.stackView) {
        recent_.emplace(ViewSpan);
        sinks_.add(*recent_);
        view_ = std::make_unique<StackViewWindow>();
    }
    if (trace_ != nullptr || view_) {
        watcher_.emplace(backend, pending_, words);
        QObject::connect(&drainTimer_, &QTimer::timeout, [this] { drain(); });
        drainTimer_.start(view_ ? ViewMilliseconds : TraceMilliseconds);
    }
    if (watchers.recording != nullptr)
        recording_.emplace(*watchers.recording);
    if (watchers.processEndings != nullptr) {
        watchers.processEndings->onEnding([this](const std::string&) { finish(); });
        endingWatch_.emplace(*watchers.processEndings);
    }
}

RunWatching::~RunWatching() = default;

void RunWatching::drain()
{
    watcher_->settle();
    pending_.drainInto(sinks_);
    if (trace_ != nullptr)
        trace_->flush();
    if (view_)
        view_->display(recent_->snapshot(watcher_->model(), watcher_->queue(), watcher_->now()));
}

void RunWatching::finish()
{
    drainTimer_.stop();
    if (watcher_)
        watcher_->finish(watcher_->now());
    pending_.drainInto(sinks_);
    if (trace_ != nullptr)
        trace_->close();
}
