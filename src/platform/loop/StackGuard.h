// The loop's watch on the stack of the thread that runs it. Handlers that pump messages nest
// without bound, so where less than Reserve is left below a frame the loop holds timer ticks
// (reporting that once, until the loop is back at its top level) and dispatches input only,
// one message at a time, so that clicks still work and the stack can unwind. Ticks resume
// once the stack has unwound above the reserve.
//
// In a browser the engine's own call stack, which no frame address shows and which is far
// smaller than a desktop thread's, ends nesting first: there the stack counts as low once
// DepthBudget dispatches are running, one inside another.
#pragma once

#include <cstddef>
#include <cstdint>

class StackGuard {
public:
    // Stack kept free below every dispatched tick. The deepest path that does not nest (a
    // log line, a failed save with its error box, a poll of the toolkit) takes about 80 KiB,
    // most of it in Qt; the reserve is six times that, twelve in the sanitizer build, whose
    // frames of our own code are larger.
#ifdef __SANITIZE_ADDRESS__
    static constexpr std::size_t Reserve = std::size_t{1024} << 10;
#else
    static constexpr std::size_t Reserve = std::size_t{512} << 10;
#endif
#ifdef __EMSCRIPTEN__
    // Nested dispatches a browser's Worker takes safely: the shallowest engine measured
    // (bench/web/depth.sh) ran out of stack at DepthBudgetMeasured, and the budget keeps a third
    // of that free for the deepest path that does not nest.
    static constexpr int DepthBudgetMeasured = VANTREL_WEB_DEPTH_MEASURED;
    static constexpr int DepthBudget = DepthBudgetMeasured * 2 / 3;
#endif

    // Watches the calling thread's stack.
    StackGuard();

    // Whether less than Reserve (in a browser: less than the depth budget) is left below the
    // caller.
    bool low() const
    {
#ifdef __EMSCRIPTEN__
        return depth_ >= DepthBudget;
#else
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < limit_;
#endif
    }

    // True while a dispatch made below the reserve runs: such a handler nests further only
    // through an error box, and what waits is dispatched after that box has closed.
    bool lowDispatchRunning() const
    {
        return lowDispatches_ > 0;
    }

    // True the first time it is asked after the loop was last at its top level: a held tick
    // is reported once per descent.
    bool firstHoldSinceTop() const
    {
        return !holdReported_;
    }
    void holdReported()
    {
        holdReported_ = true;
    }
    void atTopLevel()
    {
        holdReported_ = false;
    }

    // Counts the dispatches running, and those below the reserve, while it lives.
    class Dispatch {
    public:
        Dispatch(StackGuard& guard, bool low) : guard_(guard), low_(low)
        {
            ++guard_.depth_;
            guard_.lowDispatches_ += low_ ? 1 : 0;
        }
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;
        ~Dispatch()
        {
            --guard_.depth_;
            guard_.lowDispatches_ -= low_ ? 1 : 0;
        }

    private:
        StackGuard& guard_;
        const bool low_;
    };

private:
    std::uintptr_t limit_; // the stack's low end plus the reserve
    int depth_ = 0;
    int lowDispatches_ = 0;
    bool holdReported_ = false;
};
