// The virtual run's rule for time, seen on handlers that do one thing at a time rather than on
// the program's: wait passes, a computation's slices and its rest, each handler with a frame
// of its own; then the memory bound, the run's limit, and what a listener added before it is told.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "backend_headless/VirtualRun.h"
#include "components/TButton.h"

namespace {

constexpr std::size_t BufferBytes = 2u << 20;

// One thing a handler does. A pump call may first post clicks for other handlers, which it
// then dispatches.
struct Step {
    enum class Kind { Pump, Acquire, Release } kind;
    // One entry for each handler, itself a list of steps, so dispatching can nest to any depth.
    // Read for pump steps alone.
    std::vector<std::vector<Step>> dispatched = {};
};

const Step Pump{Step::Kind::Pump};
const Step Acquire{Step::Kind::Acquire};
const Step Release{Step::Kind::Release};

// The result holds one handler. An empty list is valid too: its click is dispatched and its
// handler does nothing.
Step pumpDispatching(std::vector<Step> handler)
{
    return {Step::Kind::Pump, {std::move(handler)}};
}

// A whole computation's pump calls, as the program states them.
constexpr int ComputationPumpCalls = 64;

// Records every event of the current loop it is told of, with the moment it was told.
class Follower final : public LoopObserver {
public:
    explicit Follower(HeadlessBackend& backend) : backend_(backend)
    {
        MessageLoop::current().observers().add(*this);
    }
    // Not copyable: a copy would not be registered with the loop, yet its destructor would try to
    // remove it.
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;
    ~Follower() override { MessageLoop::current().observers().remove(*this); }

    std::vector<std::string> events;

    void dispatchBegin(MessageTarget&) override { note("dispatch begins"); }
    void dispatchEnd(MessageTarget&) override { note("dispatch ends"); }
    void pumpBegin() override { note("pump call begins"); }
    void pumpEnd() override { note("pump call ends"); }
    void posted(const Message&) override { note("input posted"); }

private:
    void note(const std::string& event)
    {
        const SteadyTime now = backend_.virtualClock().steadyNow();
        // Dividing by 1 ms gives whole milliseconds, with any fraction dropped.
        events.push_back(event + " at " + std::to_string(now / 1ms));
    }

    HeadlessBackend& backend_;
};

class VirtualRunTest : public HeadlessFixture {
protected:
    Follower follower{backend}; // a listener of the loop added before the virtual run
    // Members are constructed in the order declared, so moving this above the follower would
    // change which of the two is told of an event first.
    VirtualRun run{backend, ComputationPumpCalls};
    std::vector<long long> moments; // in ms, after each step of every handler

    VirtualRunTest()
    {
        run.computation = 640ms; // 10 ms a slice
        // Not a divisor of the 10 ms slice, so the expected moments show whether a wait pass or a
        // slice has gone by.
        run.waitPass = 3ms;
    }

    // Posts a click whose handler takes `steps`, then lets the main loop dispatch it.
    void handle(const std::vector<Step>& steps)
    {
        post(steps);
        // Dispatches the click just posted. Clicks posted by its pump steps are dispatched inside
        // those steps, before this returns.
        application.HandleMessage();
    }

private:
    void post(const std::vector<Step>& steps)
    {
        // The application owns the button, so it outlives the handler that runs from it.
        auto* button = new TButton(&application);
        // The steps are captured by value, since the handler runs later, when the caller's list
        // need not exist any more.
        button->OnClick = [this, steps](TObject*) { perform(steps); };
        application.queue().post({MessageKind::Click, button});
    }

    void perform(const std::vector<Step>& steps)
    {
        // Local to this call, so a nested handler's computation has a buffer of its own beside the
        // one held by the handler below. A buffer not released by a step goes when the handler
        // returns.
        std::optional<LargeBuffer> buffer;
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Kind::Pump:
                // The clicks must be in the queue before the pump call that is to dispatch them.
                for (const std::vector<Step>& handler : step.dispatched)
                    post(handler);
                application.ProcessMessages();
                break;
            case Step::Kind::Acquire:
                buffer.emplace(BufferBytes);
                break;
            case Step::Kind::Release:
                buffer.reset();
                break;
            }
            // Noted once the step is over, so the moments of a handler dispatched in a pump call
            // come before that of the pump call itself.
            moments.push_back(now() / 1ms);
        }
    }
};

TEST_F(VirtualRunTest, WaitPassesAndTheSlicesOfEachComputationOnTheFrameThatMakesThem)
{
    std::vector<Step> pumpedThroughout = {Acquire};
    std::vector<long long> slices = {0};
    // Call 0 takes nothing and call 63 returns at 630 ms; the 64th slice passes at the release, at
    // 640 ms.
    for (int call = 0; call < ComputationPumpCalls; ++call) {
        pumpedThroughout.push_back(Pump);
        slices.push_back(call * 10);
    }
    pumpedThroughout.push_back(Release);
    slices.push_back(640);

    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<long long> moments;
    };
    // In the last case the outer computation has used one slice when the inner one starts at 10
    // ms. The inner one takes its full 640 ms, up to 650 ms, and the outer release then adds the
    // remaining 630 ms, which gives 1280. Had both shared one frame's count, the outer rest would
    // come out wrong.
    const Case cases[] = {
        {"a pump call outside a computation is a wait pass", {Pump, Pump}, {3, 6}},
        {"a computation that never pumps takes all of its time at its release",
         {Acquire, Release},
         {0, 640}},
        {"the first pump call comes before the first element and takes nothing, each further "
         "one ends a slice, and the last slice passes at the release",
         pumpedThroughout, slices},
        {"a wait before the computation moves none of its slices",
         {Pump, Pump, Acquire, Pump, Pump, Release},
         {3, 6, 6, 6, 16, 646}},
        {"one that stops pumping takes the rest at its release",
         {Acquire, Pump, Pump, Pump, Release},
         {0, 0, 10, 20, 640}},
        {"each computation is timed afresh",
         {Acquire, Pump, Pump, Release, Acquire, Pump, Pump, Release},
         {0, 0, 10, 640, 640, 640, 650, 1280}},
        {"a handler dispatched in a pump call of a computation waits by its own frame",
         {Acquire, pumpDispatching({Pump}), Pump, Release},
         {0, 3, 3, 13, 643}},
        {"a computation dispatched in one is timed by its own frame, the one below goes on",
         {Acquire, Pump, pumpDispatching({Acquire, Pump, Pump, Release}), Release},
         {0, 0, 10, 10, 20, 650, 650, 1280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The virtual clock runs on from case to case, so moments are compared relative to the
        // start of each.
        const long long start = now() / 1ms;
        moments.clear();

        handle(c.steps);

        for (long long& moment : moments)
            moment -= start;
        EXPECT_EQ(moments, c.moments);
        // A buffer left over would still count as a live computation's in the next case.
        EXPECT_EQ(LargeBuffer::liveBuffers(), 0);
    }
}

// The pump call is a wait pass of 3 ms. The follower must note its beginning at 0, before the
// virtual run lets that time pass, and the nested dispatch at 3. Were the virtual run told first,
// the beginning would read 3 as well.
TEST_F(VirtualRunTest, AListenerAddedBeforeItIsToldOfEveryEventBeforeTimePassesForIt)
{
    handle({pumpDispatching({})});
    EXPECT_EQ(follower.events,
              (std::vector<std::string>{"input posted at 0", "dispatch begins at 0",
                                        "input posted at 0", "pump call begins at 0",
                                        "dispatch begins at 3", "dispatch ends at 3",
                                        "pump call ends at 3", "dispatch ends at 3"}));
}

TEST_F(VirtualRunTest, TheBuffersHeldTogetherGetNoMoreThanTheMemoryGiven)
{
    // Room for one and a half buffers, 3 MiB: the first buffer of 2 MiB fits, and a second beside
    // it would need 4 MiB.
    run.memory = BufferBytes * 3 / 2;
    std::optional<LargeBuffer> first(std::in_place, BufferBytes);
    EXPECT_EQ(LargeBuffer::liveBuffers(), 1);
    EXPECT_EQ(LargeBuffer::liveBytes(), BufferBytes);
    EXPECT_THROW(LargeBuffer second(BufferBytes), std::bad_alloc);

    first.reset();
    EXPECT_EQ(LargeBuffer::liveBytes(), 0u);
    // The same request succeeds once the first buffer is gone, so the bound applies to what is
    // held now and not to the sum of all requests.
    EXPECT_NO_THROW(LargeBuffer second(BufferBytes));
}

TEST_F(VirtualRunTest, EachLiveBufferCountsOnceAgainstTheMemoryGivenTouchedOrNot)
{
    // Sizes in buffers of BufferBytes, a huge page each, so that touching is all or nothing.
    struct Live {
        std::size_t buffers;
        // How many of the buffers' huge pages are written to, from the front; at most the size in
        // `buffers`.
        std::size_t touched;
    };
    // Used for the two cases at the top of the range. The bound just short of it is 2^64 - 2^20,
    // to which adding the live buffer's 2^21 bytes would wrap round to 2^20, less than the buffer
    // asked for. The request must be granted all the same.
    constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
    const struct {
        const char* name;
        std::uint64_t memory; // in bytes
        std::vector<Live> live;
        std::size_t asked;
        bool granted;
    } cases[] = {
        {"an untouched buffer leaves the rest", 2 * BufferBytes, {{1, 0}}, 1, true},
        {"a touched buffer leaves the rest", 2 * BufferBytes, {{1, 1}}, 1, true},
        {"a partly touched buffer leaves the rest", 3 * BufferBytes, {{2, 1}}, 1, true},
        {"untouched and touched buffers together", 3 * BufferBytes, {{1, 0}, {1, 1}}, 1, true},
        {"no more than the rest past an untouched buffer", 2 * BufferBytes, {{1, 0}}, 2, false},
        {"no more than the rest past a touched buffer", 2 * BufferBytes, {{1, 1}}, 2, false},
        {"no more than the rest past several", 3 * BufferBytes, {{1, 0}, {1, 1}}, 2, false},
        {"the largest size bounds nothing", Most, {}, 1, true},
        {"a size just short of it neither", Most - (1u << 20) + 1, {{1, 0}}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the live buffers are made, so they must fit as well: a refusal there is not
        // caught and fails the test.
        run.memory = c.memory;
        // Keeps the buffers alive while the further one is asked for, and frees them at the end of
        // each case.
        std::vector<std::unique_ptr<LargeBuffer>> live;
        for (const Live& buffer : c.live) {
            live.push_back(std::make_unique<LargeBuffer>(buffer.buffers * BufferBytes));
            // Writing is what touches the pages; with a count of 0 the buffer stays untouched.
            std::memset(live.back()->data(), 1, buffer.touched * BufferBytes);
        }
        bool granted = true;
        try {
            LargeBuffer asked(c.asked * BufferBytes);
        } catch (const std::bad_alloc&) {
            granted = false;
        }
        EXPECT_EQ(granted, c.granted);
    }
}

// The release would take the clock from 0 to 640 ms, past the limit of 500 ms, so time must stop
// at 500 ms exactly and the limit's handler be called.
TEST_F(VirtualRunTest, TimeThatWouldPassTheLimitEndsTheRunAtTheLimit)
{
    backend.limit = 500ms;
    // The exit code carries the result out of the child process in which EXPECT_EXIT runs the
    // statement: 0 for a stop at exactly 500 ms, 1 for any other moment, and 2, from the statement
    // itself, if the limit never ended the run.
    backend.onLimit = [this] { std::_Exit(now() == 500ms ? 0 : 1); };
    EXPECT_EXIT(
        {
            handle({Acquire, Release});
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
