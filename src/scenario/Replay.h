// What a replay of a scenario saw: the event log with the moment and the call stack depth of
// every line, one bar per handler and per run of a work routine with the states it went
// through, the error boxes shown, every entry of the queue from when it began to wait until
// it was taken, the queue's length at each change, and how the replay ended. Times are
// virtual, from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loop/Clock.h"
#include "watch/StackBar.h"
#include "watch/StackSink.h"

struct Replay {
    using State = RunState;
    using Segment = StateSegment;
    using Bar = StackBar;
    using Line = LogLine;
    using ErrorBox = ErrorBoxShown;
    enum class Termination { None, Requested, Taken };

    std::vector<Bar> bars; // in the order they began
    std::vector<Line> lines;
    std::vector<ErrorBox> errorBoxes;
    std::vector<QueueItem> queueItems; // by their numbers, in the order they were learned of
    std::vector<QueueLength> queueLengths;

    // The end of the replay.
    SteadyTime stoppedAt{};
    LocalTime wallClockAtStop{};
    bool reachedEnd = false;        // stopped at the scenario's end, the program still running
    int exitStatus = 0;             // WinMain's result, when the program ended
    std::vector<std::size_t> stack; // open bars, outermost first
    struct Flag {
        std::string routine; // whose busy flag it is
        std::string name;
        bool set = false;
    };
    std::vector<Flag> flags; // in the order the program states its routines
    // The name of `routine`'s busy flag.
    const std::string& flagOf(const std::string& routine) const;
    int buffersHeld = 0;
    std::uint64_t bytesHeld = 0;
    Termination termination = Termination::None;
    std::string heartbeat;   // Label1's caption
    long long pumpCalls = 0; // ProcessMessages() calls made by the routines
    std::optional<Standstill> standstill;
};

// Keeps all a replay's bars and queue items, by their numbers, and its lines, error boxes and
// queue lengths.
class ReplayCollector final : public StackSink {
public:
    explicit ReplayCollector(Replay& replay) : replay_(replay) {}

    void barEnded(const StackBar& bar) override;
    void lineAdded(const LogLine& line) override { replay_.lines.push_back(line); }
    void errorBoxShown(const ErrorBoxShown& box) override { replay_.errorBoxes.push_back(box); }
    void queueItemEnded(const QueueItem& item) override;
    void queueLengthChanged(const QueueLength& length) override
    {
        replay_.queueLengths.push_back(length);
    }

private:
    Replay& replay_;
};
