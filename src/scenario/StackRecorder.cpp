#include "StackRecorder.h"

#include "components/TButton.h"
#include "components/TTimer.h"

namespace {

constexpr std::size_t StampLength = 9; // "HH:NN:SS "

bool endsWith(const std::string& text, const std::string& tail, std::string& head)
{
    if (text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail))
        return false;
    head = text.substr(0, text.size() - tail.size());
    return true;
}

} // namespace

int StackRecorder::depth() const
{
    int shown = 0;
    for (const Frame& frame : frames_)
        shown += frame.bar.has_value();
    return shown;
}

StackRecorder::Frame* StackRecorder::topShown()
{
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        if (frame->bar)
            return &*frame;
    }
    return nullptr;
}

void StackRecorder::setState(std::size_t bar, Replay::State state, SteadyTime now)
{
    std::vector<Replay::Segment>& segments = replay_.bars[bar].segments;
    if (!segments.empty()) {
        if (segments.back().state == state)
            return;
        segments.back().end = now;
        if (segments.back().begin == now)
            segments.pop_back(); // left at once: nothing to draw
        if (!segments.empty() && segments.back().state == state && segments.back().end == now) {
            segments.back().end = SteadyTime::max(); // back to it at once: one segment
            return;
        }
    }
    segments.push_back({now, SteadyTime::max(), state});
}

void StackRecorder::openBar(Replay::Bar bar, Replay::State state, SteadyTime now)
{
    // A run that dispatched the new handler in a pump call stays suspended under it; one that
    // called another routine (Function2 its Function1) is calling.
    if (Frame* below = topShown(); below != nullptr && below->routine)
        setState(*below->bar,
                 below->openPumpCalls > 0 ? Replay::State::InPumpCall : Replay::State::Calling,
                 now);
    bar.depth = depth() + 1;
    bar.begin = now;
    replay_.bars.push_back(std::move(bar));
    const std::size_t index = replay_.bars.size() - 1;
    frames_.push_back({index, replay_.bars[index].routine, state});
    setState(index, state, now);
}

void StackRecorder::closeBar(Frame& frame, SteadyTime now, bool failed)
{
    Replay::Bar& bar = replay_.bars[*frame.bar];
    bar.end = now;
    bar.failed = failed;
    if (!bar.segments.empty()) {
        bar.segments.back().end = now;
        if (bar.segments.back().begin == now && bar.segments.size() > 1)
            bar.segments.pop_back();
    }
    frames_.pop_back();
    if (Frame* below = topShown(); below != nullptr && below->routine)
        setState(*below->bar, below->phase, now);
}

void StackRecorder::dispatchBegin(TComponent& target, SteadyTime now)
{
    std::string name;
    if (dynamic_cast<TButton*>(&target) != nullptr)
        name = target.Name + "Click";
    else if (dynamic_cast<TTimer*>(&target) != nullptr && target.Name != HeartbeatTimer)
        name = target.Name + "Timer";
    if (name.empty()) {
        frames_.push_back({});
        return;
    }
    Replay::Bar bar;
    bar.name = std::move(name);
    openBar(std::move(bar), Replay::State::Handler, now);
}

void StackRecorder::dispatchEnd(SteadyTime now)
{
    // Runs still above their handler were left by an exception.
    while (frames_.back().routine)
        closeBar(frames_.back(), now, true);
    if (frames_.back().bar)
        closeBar(frames_.back(), now, false);
    else
        frames_.pop_back();
}

void StackRecorder::pumpBegin()
{
    ++replay_.pumpCalls;
    if (!frames_.empty())
        ++frames_.back().openPumpCalls;
}

void StackRecorder::pumpEnd()
{
    if (!frames_.empty())
        --frames_.back().openPumpCalls;
}

void StackRecorder::lineAdded(std::string_view line, SteadyTime now)
{
    const std::string item(line);
    const std::string message = item.size() >= StampLength ? item.substr(StampLength) : item;
    std::string sender;
    for (const char* routine : {"Function1", "Function2"}) {
        const std::string name = routine;
        bool& busy = name == "Function1" ? replay_.function1Busy : replay_.function2Busy;
        if (endsWith(message, " try to use " + name + "...", sender)) {
            Replay::Bar bar;
            bar.name = name;
            bar.sender = sender;
            bar.routine = true;
            openBar(std::move(bar), Replay::State::Waiting, now);
        } else if (endsWith(message, " start using " + name + "...", sender)) {
            busy = true;
            flagSetBy_.erase(name);
            if (!frames_.empty() && frames_.back().routine) {
                flagSetBy_[name] = *frames_.back().bar;
                replay_.bars[*frames_.back().bar].started = now;
                frames_.back().phase = Replay::State::Computing;
                setState(*frames_.back().bar, Replay::State::Computing, now);
            }
        } else if (endsWith(message, " finished " + name + "...", sender)) {
            replay_.lines.push_back({now, item, depth()});
            busy = false;
            flagSetBy_.erase(name);
            if (!frames_.empty() && frames_.back().routine)
                closeBar(frames_.back(), now, false);
            return;
        }
    }
    if (message == "Test Started ------------ Timer ON") {
        replay_.function1Busy = false;
        replay_.function2Busy = false;
        flagSetBy_.clear();
    }
    replay_.lines.push_back({now, item, depth()});
}

void StackRecorder::errorBoxShown(const std::string& caption, const std::string& text,
                                  SteadyTime now)
{
    replay_.errorBoxes.push_back({now, caption, text, depth(), replay_.lines.size()});
}

void StackRecorder::finish(SteadyTime now)
{
    replay_.stack.clear();
    for (const Frame& frame : frames_) {
        if (!frame.bar)
            continue;
        Replay::Bar& bar = replay_.bars[*frame.bar];
        bar.open = true;
        bar.end = now;
        if (!bar.segments.empty())
            bar.segments.back().end = now;
        replay_.stack.push_back(*frame.bar);
    }
    findStandstill();
}

void StackRecorder::findStandstill()
{
    replay_.standstill.reset();
    for (std::size_t holder = 0; holder < replay_.stack.size(); ++holder) {
        const Replay::Bar& below = replay_.bars[replay_.stack[holder]];
        // Runs past their wait loop whose flag "Timer ON" cleared hold nothing: only the run
        // that set the flag since holds it.
        const auto setter = flagSetBy_.find(below.name);
        if (setter == flagSetBy_.end() || setter->second != replay_.stack[holder])
            continue;
        for (std::size_t waiting = holder + 1; waiting < replay_.stack.size(); ++waiting) {
            const Replay::Bar& above = replay_.bars[replay_.stack[waiting]];
            if (above.routine && above.name == below.name && !above.started) {
                replay_.standstill = {replay_.stack[waiting], replay_.stack[holder]};
                return;
            }
        }
    }
}
