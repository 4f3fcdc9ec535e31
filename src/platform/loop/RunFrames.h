// The handlers on a run's stack as a watcher of the loop follows them, and the one rule by which
// a run's time divides: one frame per dispatch, plus one beneath them all for handlers called
// directly; the top frame computes from its work buffer's acquisition to its release; a pump
// call it makes outside a computation is a wait pass, and one inside is the computation's own.
// Measuring a real run and charging a virtual one both follow the stack through this, so they
// divide a run alike. `Extra` is what the watcher keeps of its own in each frame.
#pragma once

#include <cstddef>
#include <vector>

template <class Extra> class RunFrames {
public:
    struct Frame : Extra {
        bool computing = false;
        bool pumping = false;
        int computationPumpCalls = 0; // so far, the one under way included
    };
    enum class PumpCall { WaitPass, OfComputation };

    Frame& top() { return frames_.back(); }
    const Frame& top() const { return frames_.back(); }
    // Dispatches in progress.
    std::size_t dispatches() const { return frames_.size() - 1; }
    // Every frame, the one beneath all dispatches first.
    const std::vector<Frame>& all() const { return frames_; }

    void dispatchBegin(const Extra& extra = {}) { frames_.push_back({extra}); }
    void dispatchEnd() { frames_.pop_back(); }

    PumpCall pumpBegin()
    {
        Frame& frame = top();
        frame.pumping = true;
        if (!frame.computing)
            return PumpCall::WaitPass;
        ++frame.computationPumpCalls;
        return PumpCall::OfComputation;
    }
    // What the pump call that ends was: a frame computes or waits for the whole of its own.
    PumpCall pumpEnd()
    {
        Frame& frame = top();
        frame.pumping = false;
        return frame.computing ? PumpCall::OfComputation : PumpCall::WaitPass;
    }

    void computationBegin()
    {
        top().computing = true;
        top().computationPumpCalls = 0;
    }
    void computationEnd() { top().computing = false; }

private:
    std::vector<Frame> frames_{Frame{}};
};
