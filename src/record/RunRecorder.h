// Records a run of the program, as it happens, for a scenario that replays it (RunRecord.h).
// Follow the loop with it (it is the loop's observer, or a follower of one) and let it watch
// the work buffers.
//
// Input is taken when the backend posts it, which is when the loop could first collect it: a
// click made during a computation that does not pump is posted after it, as a replay posts
// an action due at that moment at its first poll after it. The loop takes posted input before
// any tick, so input posted while a tick is already due goes first however late the loop came
// to that tick; a replay, which comes to every tick at its deadline, takes it first only if it
// is due by then, so such input is recorded at the earliest deadline that has passed.
//
// A computation of Function1 is timed from the moment its work buffer is obtained to its
// release, less the time of the handlers that its pump calls dispatched: what a replay spends
// on one computation. A wait pass is a pump call made outside a computation, by a run waiting
// for its busy flag, less the handlers it dispatched; CheckBox2's sleep lies outside it, as
// in a replay. Each is counted by its median, which a computation that met a slow moment or
// the first touch of fresh memory does not move.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RunRecord.h"
#include "loop/Clock.h"
#include "loop/LoopObserver.h"
#include "loop/MessageQueue.h"
#include "memory/LargeBufferHooks.h"

class RunRecorder final : public LoopObserver {
public:
    // The run starts now on `clock`, which keeps steady and wall time as the loop's clock does.
    explicit RunRecorder(Clock& clock);
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Follows the work buffers until stopWatchingBuffers(). A hook override made before this
    // call (a virtual run's, which lets the computation's time pass) sees each buffer first.
    void watchBuffers();
    void stopWatchingBuffers() { hooks_.reset(); }

    // Reads the timers' deadlines from `queue` when input is posted (see above).
    void followTimers(const MessageQueue& queue) { timers_ = &queue; }

    // The run ends now, for the reason given; later calls change nothing.
    void ended(const std::string& how);

    const RunRecord& record() const { return record_; }
    SteadyTime sinceStart() const;

    void dispatchBegin(MessageTarget& target) override;
    void dispatchEnd(MessageTarget& target) override;
    void pumpBegin() override;
    void pumpEnd() override;
    void posted(const Message& message) override;

private:
    // A handler on the stack, or the bottom one beneath them all.
    struct Frame {
        SteadyTime began{0};
        SteadyTime inHandlers{0}; // the time of the handlers it dispatched so far
        bool computing = false;
        SteadyTime computationBegan{0};
        SteadyTime inHandlersAtComputation{0}; // inHandlers when the computation began
        SteadyTime pumpBegan{0};
        SteadyTime inHandlersAtPump{0};
    };

    void acquired();
    void released();

    Clock& clock_;
    SteadyTime epoch_; // the steady time at which `record_.start` was the wall clock
    RunRecord record_;
    std::vector<Frame> frames_{Frame{}};
    std::optional<LargeBuffer::Hooks> hooks_;
    const MessageQueue* timers_ = nullptr;
};
