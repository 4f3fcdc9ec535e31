// Records a run of the program, as it happens, for a scenario that replays it (RunRecord.h).
// Add it to the loop's listeners and let it watch the work buffers.
//
// Input is recorded when the loop takes it, with the number of lines in the program's event
// log then (the window's one list box): every tick of a test timer writes a line as its
// handler begins, and the only dispatches that write none are the input itself and the
// heartbeat, so the number pins the input's place among the ticks, runs and pump calls,
// which a replay keeps however its times differ from the real ones. Input taken in a pump
// call during which the last of those lines was written says so: once that call returns, its
// caller may write the next line without polling again.
//
// A handler dispatched inside another that is not in a pump call runs in a modal box's own
// loop (an error box's), which a replay does not have; the record notes where that began.
//
// The run's time divides by the rule a replay charges it by (loop/RunFrames.h). A computation
// is timed from the moment its work buffer is obtained to its release, less the time of the
// handlers that its pump calls dispatched: what a replay spends on one computation. A wait
// pass is a pump call made outside a computation, by a run waiting for its busy flag, less the
// handlers it dispatched; CheckBox2's sleep lies outside it, as in a replay. Computations are
// kept one by one, as a replay charges each its own length; wait passes by their median, which
// a pass that met a slow moment does not move.
#pragma once

#include <optional>
#include <string>

#include "RunRecord.h"
#include "loop/Clock.h"
#include "loop/LoopObserver.h"
#include "loop/Message.h"
#include "loop/RunFrames.h"
#include "memory/LargeBuffer.h"

class TListBox;

class RunRecorder final : public LoopObserver, private LargeBuffer::Watcher {
public:
    // The run starts now on `clock`, which keeps steady and wall time as the loop's clock does.
    // `computingRoutine` is the program's name for the routine that fills a work buffer, and
    // `computationPumpCalls` the pump calls of one whole computation while its pumping is on.
    RunRecorder(Clock& clock, std::string computingRoutine, int computationPumpCalls);
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;
    ~RunRecorder() override { stopWatchingBuffers(); }

    // Follows the work buffers until stopWatchingBuffers(). A watcher of them added before this
    // call (a virtual run, which lets the computation's time pass) sees each buffer first.
    void watchBuffers() { LargeBuffer::watchers().add(*this); }
    void stopWatchingBuffers() { LargeBuffer::watchers().remove(*this); }

    // The run ends now, for the reason given; later calls change nothing.
    void ended(const std::string& how);

    // The record as of now, with the lengths of the computations under way as far as they show.
    RunRecord record() const;
    SteadyTime sinceStart() const;

    void dispatchBegin(MessageTarget& target) override;
    void dispatchEnd(MessageTarget& target) override;
    void pumpBegin() override;
    void pumpEnd() override;
    // Input is recorded as a loop takes it, before its dispatch.
    void taken(const Message& input) override;

private:
    // What a handler on the stack, or the bottom one beneath them all, has taken so far.
    struct Measure {
        SteadyTime began{0};
        SteadyTime inHandlers{0};    // the time of the handlers it dispatched so far
        std::size_t computation = 0; // its index in the record
        SteadyTime computationBegan{0};
        SteadyTime inHandlersAtComputation{0}; // inHandlers when the computation began
        SteadyTime pumpBegan{0};
        SteadyTime inHandlersAtPump{0};
        std::size_t linesAtPump = 0; // in the log when the pump call began
        bool inModalLoop = false;    // it ran a handler outside a pump call
    };

    void acquired(const LargeBuffer& buffer) override;
    void released(const LargeBuffer& buffer) override;
    // Finds the log at the first message taken or dispatched, before any handler has run.
    void seekLog(const MessageTarget& target);
    std::optional<std::size_t> logLines() const;

    Clock& clock_;
    const int computationPumpCalls_;
    SteadyTime epoch_; // the steady time at which `record_.start` was the wall clock
    RunRecord record_;
    RunFrames<Measure> frames_;
    bool logSought_ = false;
    const TListBox* log_ = nullptr;
};
