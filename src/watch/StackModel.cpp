#include "StackModel.h"

#include <algorithm>
#include <iterator>

#include "components/TButton.h"
#include "components/TTimer.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail, std::string& head)
{
    if (text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail))
        return false;
    head = text.substr(0, text.size() - tail.size());
    return true;
}

} // namespace

bool StackModel::busy(const std::string& routine) const
{
    const auto found = busy_.find(routine);
    return found != busy_.end() && found->second;
}

int StackModel::depth() const
{
    int shown = 0;
    for (const Frame& frame : frames_)
        shown += frame.bar.has_value();
    return shown;
}

StackModel::Frame* StackModel::topShown()
{
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        if (frame->bar)
            return &*frame;
    }
    return nullptr;
}

void StackModel::setState(StackBar& bar, RunState state, SteadyTime now, const std::string& callee)
{
    std::vector<StateSegment>& segments = bar.segments;
    const auto same = [&](const StateSegment& segment) {
        return segment.state == state && segment.callee == callee;
    };
    if (!segments.empty()) {
        if (same(segments.back()))
            return;
        segments.back().end = now;
        if (segments.back().begin == now)
            segments.pop_back(); // left at once: nothing to draw
        if (!segments.empty() && same(segments.back()) && segments.back().end == now) {
            segments.back().end = SteadyTime::max(); // back to it at once: one segment
            return;
        }
    }
    segments.push_back({now, SteadyTime::max(), state, callee});
}

void StackModel::openBar(StackBar bar, RunState state, SteadyTime now)
{
    // A run that dispatched the new handler in a pump call stays suspended under it; one that
    // called another routine (Function2 its Function1) is calling that one.
    if (Frame* below = topShown(); below != nullptr && below->bar->routine) {
        if (below->openPumpCalls > 0)
            setState(*below->bar, RunState::InPumpCall, now);
        else
            setState(*below->bar, RunState::Calling, now, bar.name);
    }
    bar.number = barsBegun_++;
    bar.depth = depth() + 1;
    bar.begin = now;
    setState(bar, state, now);
    frames_.push_back({std::move(bar), state});
}

void StackModel::closeBar(SteadyTime now, bool failed)
{
    StackBar& bar = *frames_.back().bar;
    bar.end = now;
    bar.failed = failed;
    if (!bar.segments.empty()) {
        bar.segments.back().end = now;
        if (bar.segments.back().begin == now && bar.segments.size() > 1)
            bar.segments.pop_back();
    }
    sink_.barEnded(bar);
    frames_.pop_back();
    if (Frame* below = topShown(); below != nullptr && below->bar->routine)
        setState(*below->bar, below->phase, now);
}

void StackModel::dispatchBegin(TComponent& target, SteadyTime now)
{
    if (finished_)
        return;
    std::string name;
    if (dynamic_cast<TButton*>(&target) != nullptr)
        name = target.Name + "Click";
    else if (dynamic_cast<TTimer*>(&target) != nullptr && target.Name != words_.heartbeatTimer)
        name = target.Name + "Timer";
    if (name.empty()) {
        frames_.push_back({});
        return;
    }
    StackBar bar;
    bar.name = std::move(name);
    openBar(std::move(bar), RunState::Handler, now);
}

void StackModel::dispatchEnd(SteadyTime now)
{
    if (finished_)
        return;
    // Runs still above their handler were left by an exception.
    while (routineOnTop())
        closeBar(now, true);
    if (frames_.back().bar)
        closeBar(now, false);
    else
        frames_.pop_back();
}

void StackModel::pumpBegin()
{
    if (finished_)
        return;
    ++pumpCalls_;
    if (!frames_.empty())
        ++frames_.back().openPumpCalls;
}

void StackModel::pumpEnd()
{
    if (finished_)
        return;
    if (!frames_.empty())
        --frames_.back().openPumpCalls;
}

void StackModel::lineAdded(std::string_view line, SteadyTime now)
{
    if (finished_)
        return;
    const std::string item(line);
    const std::string message =
        item.size() >= LogLine::StampLength ? item.substr(LogLine::StampLength) : item;
    std::string sender;
    for (const RunWords::Routine& routine : words_.routines) {
        const std::string& name = routine.name;
        bool& busy = busy_[name];
        if (endsWith(message, words_.tryToUse + name + words_.routineLineEnd, sender)) {
            StackBar bar;
            bar.name = name;
            bar.sender = sender;
            bar.routine = true;
            openBar(std::move(bar), RunState::Waiting, now);
        } else if (endsWith(message, words_.startUsing + name + words_.routineLineEnd, sender)) {
            busy = true;
            flagSetBy_.erase(name);
            if (routineOnTop()) {
                Frame& run = frames_.back();
                flagSetBy_[name] = run.bar->number;
                run.bar->started = now;
                run.phase = RunState::Computing;
                setState(*run.bar, RunState::Computing, now);
            }
        } else if (endsWith(message, words_.finished + name + words_.routineLineEnd, sender)) {
            sink_.lineAdded({now, item, depth()});
            ++linesAdded_;
            busy = false;
            flagSetBy_.erase(name);
            if (routineOnTop())
                closeBar(now, false);
            return;
        }
    }
    if (message == words_.flagsCleared) {
        busy_.clear();
        flagSetBy_.clear();
    }
    sink_.lineAdded({now, item, depth()});
    ++linesAdded_;
}

void StackModel::errorBoxShown(const std::string& caption, const std::string& text, SteadyTime now)
{
    sink_.errorBoxShown({now, caption, text, depth(), linesAdded_});
}

void StackModel::finish(SteadyTime now)
{
    finished_ = true;
    for (Frame& frame : frames_) {
        if (!frame.bar)
            continue;
        StackBar& bar = *frame.bar;
        bar.open = true;
        bar.end = now;
        if (!bar.segments.empty())
            bar.segments.back().end = now;
        sink_.barEnded(bar);
    }
    frames_.clear();
}

std::vector<std::size_t> StackModel::stack() const
{
    std::vector<std::size_t> numbers;
    for (const Frame& frame : frames_) {
        if (frame.bar)
            numbers.push_back(frame.bar->number);
    }
    return numbers;
}

std::vector<StackBar> StackModel::openBars() const
{
    std::vector<StackBar> bars;
    for (const Frame& frame : frames_) {
        if (frame.bar)
            bars.push_back(*frame.bar);
    }
    return bars;
}

std::optional<Standstill> StackModel::standstill() const
{
    std::vector<const StackBar*> bars;
    for (const Frame& frame : frames_) {
        if (frame.bar)
            bars.push_back(&*frame.bar);
    }
    for (std::size_t holder = 0; holder < bars.size(); ++holder) {
        const StackBar& below = *bars[holder];
        // Runs past their wait loop whose flag "Timer ON" cleared hold nothing: only the run
        // that set the flag since holds it.
        const auto setter = flagSetBy_.find(below.name);
        if (setter == flagSetBy_.end() || setter->second != below.number)
            continue;
        for (std::size_t waiting = holder + 1; waiting < bars.size(); ++waiting) {
            const StackBar& above = *bars[waiting];
            if (above.routine && above.name == below.name && !above.started)
                return Standstill{above.number, below.number};
        }
    }
    return std::nullopt;
}

std::vector<FlagHold> StackModel::flagHolds() const
{
    std::vector<FlagHold> holds;
    for (const auto& [flag, setBy] : flagSetBy_) {
        const auto setter = setBy; // clang before 16 cannot capture a structured binding
        const auto holder = std::find_if(frames_.begin(), frames_.end(), [&](const Frame& frame) {
            return frame.bar && frame.bar->number == setter;
        });
        // A run left by an exception set a flag that no run on the stack holds.
        if (holder == frames_.end())
            continue;
        FlagHold hold{flag, setter, std::nullopt};
        for (auto above = std::next(holder); above != frames_.end(); ++above) {
            if (above->bar && above->bar->routine && above->bar->name == flag &&
                !above->bar->started) {
                hold.waiter = above->bar->number;
                break;
            }
        }
        holds.push_back(std::move(hold));
    }
    return holds;
}
