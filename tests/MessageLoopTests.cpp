// The message loop's rules: what is taken from the queue in which order, what the pump and
// the main loop do with the quit request, and how the guard reports failures.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "components/TButton.h"
#include "components/TTimer.h"
#include "loop/MessageLoop.h"

namespace {

// Checks the message loop on a virtual clock, so that every expected time is exact. A test arms
// timers, posts clicks or scripts them on the backend, moves the clock by hand, then either pumps
// with ProcessMessages or hands control to Run, which moves the clock itself to what is due next.
// Handlers leave their names in a shared trace, and its order is what most tests compare. Time
// passes inside a handler just when the handler advances the clock, which is how slow handlers and
// nested pumping are staged. Components are created with the application as their owner, and a
// test deletes one itself where its end matters.
class MessageLoop : public HeadlessFixture {
protected:
    std::vector<std::string> trace;

    // A handler's trace line: its name, and whether the quit request had been taken.
    void handled(const std::string& name)
    {
        trace.push_back(name + (application.Terminated ? " (terminated)" : ""));
    }

    // The handler copies the name, because it runs from a later pump, when the parameter is long
    // gone.
    TButton* button(const std::string& name)
    {
        auto* b = new TButton(&application);
        b->OnClick = [this, name](TObject*) { handled(name); };
        return b;
    }

    // The timer is running on return: with an interval and a handler set, its first period counts
    // from the clock's present time, without Enabled being touched.
    TTimer* timer(const std::string& name, unsigned interval)
    {
        auto* t = new TTimer(&application);
        t->Interval = interval;
        t->OnTimer = [this, name](TObject*) { handled(name); };
        return t;
    }

    // Puts the click straight into the queue, with no scripted time; the handler runs in a later
    // pump.
    void post(TButton* b) { application.queue().post({MessageKind::Click, b}); }
};

TEST_F(MessageLoop, TerminatedIsSetAfterThePostedClicksAndBeforeTheDueTicks)
{
    // Terminate() only requests: Terminated becomes true when the loop takes the request,
    // which comes after the clicks posted after it and before the tick that was due already.
    TTimer* t = timer("tick", 100);
    // The tick falls due here, before the quit request and both clicks exist, and still comes out
    // last in the trace.
    backend.virtualClock().advance(100ms);
    application.Terminate();
    post(button("first"));
    post(button("second"));

    application.ProcessMessages();

    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "tick (terminated)"}));
    EXPECT_TRUE(application.Terminated);
    t->Enabled = false;
}

TEST_F(MessageLoop, TicksOfOneTimerCoalesceAndTheNextDeadlineSkipsTheMissedPeriods)
{
    timer("tick", 100);
    backend.virtualClock().advance(550ms); // five periods overdue
    application.ProcessMessages();
    EXPECT_EQ(trace.size(), 1u);

    // Counting from the late tick would give 550 + 100 = 650. Keeping to whole periods gives 600,
    // so nothing may tick at 599 and the one millisecond that follows must bring the second tick.
    backend.virtualClock().advance(49ms); // 599 ms: the next is due at 600, not 650
    application.ProcessMessages();
    EXPECT_EQ(trace.size(), 1u);
    backend.virtualClock().advance(1ms);
    application.ProcessMessages();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(MessageLoop, ATimerKeepsItsPhaseWhateverTheLatencyAndHandlingTime)
{
    // Each wake-up comes 7 ms after the deadline and the handler takes 30 ms; the deadlines
    // stay on the grid of whole periods from the moment the timer was enabled.
    std::vector<long long> ticks;
    auto* t = new TTimer(&application);
    t->Interval = 100;
    t->OnTimer = [&](TObject*) {
        // Read before the clock is moved, so the list holds the times of entry and not of return.
        // Dividing by 1ms yields a plain count of milliseconds.
        ticks.push_back(backend.virtualClock().steadyNow() / 1ms);
        backend.virtualClock().advance(30ms);
    };
    for (int wakeUp = 0; wakeUp < 5; ++wakeUp) {
        // The first deadline is 100, so the pump runs at 107 and the handler ends at 137. The next
        // deadline is 200 and the wake-up 207; a period counted from the handler's end would give
        // 237 and a wake-up at 244. The dereference relies on the timer still being armed.
        backend.virtualClock().advanceTo(*application.queue().nextDeadline() + 7ms);
        application.ProcessMessages();
    }
    EXPECT_EQ(ticks, (std::vector<long long>{107, 207, 307, 407, 507}));
}

TEST_F(MessageLoop, DueTimersTickEarliestDeadlineFirstAndDisablingDropsAPendingTick)
{
    // Created before the fast one, so that order of creation and order of deadline (300 against
    // 100) disagree.
    timer("slow", 300);
    timer("fast", 100);
    TTimer* dropped = timer("dropped", 50);
    backend.virtualClock().advance(300ms);
    // Its deadline of 50 ms has long passed, but no pump has run since, so the tick is still
    // undelivered when the timer is disabled.
    dropped->Enabled = false;

    application.ProcessMessages();

    EXPECT_EQ(trace, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(MessageLoop, TimerSettingsArmOnlyWhenEnabledWithIntervalAndHandler)
{
    struct Case {
        const char* name;
        bool enabled;
        unsigned interval;
        bool handler;
        bool ticks;
    };
    const Case cases[] = {
        {"enabled with interval and handler", true, 100, true, true},
        {"disabled", false, 100, true, false},
        {"zero interval", true, 0, true, false},
        {"no handler", true, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        // Starts out armed with good settings, which the case then overwrites. The first case
        // writes the values already there and must still tick after 100 ms; each of the others has
        // to disarm a running timer.
        TTimer* t = timer("tick", 100);
        t->Enabled = c.enabled;
        t->Interval = c.interval;
        if (!c.handler)
            t->OnTimer = nullptr;
        backend.virtualClock().advance(100ms);
        application.ProcessMessages();
        EXPECT_EQ(!trace.empty(), c.ticks);
        // The clock and the application go on into the next case, where a timer left armed would
        // tick and fill a trace expected to be empty.
        delete t;
    }
}

// A handler bound to a method, as the form description binds them.
struct TickCounter : TObject {
    int ticks = 0;
    void Tick(TObject*) { ++ticks; }
    // Has the same effect as Tick, so the two handlers differ in nothing but which method is
    // bound.
    void OtherTick(TObject*) { ++ticks; }
};

TEST_F(MessageLoop, SettingAValueItHasKeepsThePeriodAndAChangeRestartsIt)
{
    struct Case {
        const char* name;
        std::function<void(TTimer&, TickCounter&)> set; // at 60 ms into a 100 ms period
        int firstTickAt;                                // ms
    };
    TickCounter other;
    // The setting is made 60 ms into the period. If the period is kept, the first tick comes at
    // 100; if it restarts, at 60 plus the interval: 60 + 120 = 180 for the new interval, 60 + 100
    // = 160 for a new handler.
    const Case cases[] = {
        {"Enabled as it is", [](TTimer& t, TickCounter&) { t.Enabled = true; }, 100},
        {"Interval as it is", [](TTimer& t, TickCounter&) { t.Interval = 100; }, 100},
        {"OnTimer, a copy of its handler",
         [](TTimer& t, TickCounter&) { t.OnTimer = TNotifyEvent(t.OnTimer.get()); }, 100},
        {"OnTimer, the same method of the same object bound anew",
         [](TTimer& t, TickCounter& c) { t.OnTimer = TNotifyEvent(&c, &TickCounter::Tick); }, 100},
        {"Interval changed to 120", [](TTimer& t, TickCounter&) { t.Interval = 120; }, 180},
        {"OnTimer, another method of the same object",
         [](TTimer& t, TickCounter& c) { t.OnTimer = TNotifyEvent(&c, &TickCounter::OtherTick); },
         160},
        {"OnTimer, the same method of another object",
         [&other](TTimer& t, TickCounter&) {
             t.OnTimer = TNotifyEvent(&other, &TickCounter::Tick);
         },
         160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickCounter counter;
        other.ticks = 0;
        auto* t = new TTimer(&application);
        t->Interval = 100;
        t->OnTimer = TNotifyEvent(&counter, &TickCounter::Tick);
        // The clock is not reset between cases, so times are measured from here.
        const SteadyTime start = backend.virtualClock().steadyNow();
        backend.virtualClock().advance(60ms);
        c.set(*t, counter);

        int tickedAt = -1;
        // Pumps after every millisecond, so that a tick is seen at its exact deadline. The limit
        // of 300 lies well past the latest expected tick, 180; with no tick at all the result
        // stays -1 and the case fails.
        for (int ms = 61; ms <= 300 && tickedAt < 0; ++ms) {
            backend.virtualClock().advance(1ms);
            application.ProcessMessages();
            // Both counters are summed because the last case moves the tick to the other object.
            if (counter.ticks + other.ticks > 0)
                tickedAt = static_cast<int>(std::chrono::duration_cast<Milliseconds>(
                                                backend.virtualClock().steadyNow() - start)
                                                .count());
        }
        EXPECT_EQ(tickedAt, c.firstTickAt);
        delete t;
    }
}

TEST_F(MessageLoop, DestroyingATimerStopsIt)
{
    TTimer* t = timer("tick", 100);
    backend.virtualClock().advance(100ms);
    // The tick is already due but not yet delivered, so deletion has to drop it as well as stop
    // later ones.
    delete t;
    application.ProcessMessages();
    EXPECT_TRUE(trace.empty());
}

TEST_F(MessageLoop, DestroyingAControlDropsItsPostedMessagesAndKeepsTheOthers)
{
    // Input for a control that is gone would be dispatched to freed memory; the sanitizer
    // build reports that as a use after free.
    TButton* before = button("before");
    TButton* gone = button("gone");
    TButton* after = button("after");
    // The doomed button is posted twice, between the others and at the end, so dropping just its
    // first message would not be enough.
    post(before);
    post(gone);
    post(after);
    post(gone);
    delete gone;

    application.ProcessMessages();

    EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
}

TEST_F(MessageLoop, ProcessMessagesOnAnEmptyQueueReturnsAtOnceAndOnQuitOnlySetsTerminated)
{
    application.ProcessMessages();
    // With nothing queued, one call asks the backend for input once and does not go round again.
    EXPECT_EQ(backend.polls, 1);
    EXPECT_FALSE(application.Terminated);

    application.Terminate();
    application.Terminate(); // a second request changes nothing
    application.ProcessMessages();
    EXPECT_TRUE(application.Terminated);
    EXPECT_EQ(now(), 0ns); // never waited
}

TEST_F(MessageLoop, ATimersHandlerIsEnteredAgainWhileSuspendedInAPumpCall)
{
    int depth = 0;
    int deepest = 0;
    auto* t = new TTimer(&application);
    t->Interval = 100;
    t->OnTimer = [&](TObject*) {
        ++depth;
        deepest = std::max(deepest, depth);
        // Each entry makes the next tick due and pumps it: entered at 100 ms, again at 200, again
        // at 300. The third entry does not pump, which ends the recursion; without this test it
        // would go on without end.
        if (depth < 3) {
            backend.virtualClock().advance(100ms);
            application.ProcessMessages();
        }
        --depth;
    };
    backend.virtualClock().advance(100ms);
    application.ProcessMessages();
    EXPECT_EQ(deepest, 3);
}

TEST_F(MessageLoop, TheGuardReportsAFailureAbandonsTheHandlerAndGoesOn)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* reported;
    };
    const Case cases[] = {
        {"an Exception", [] { throw EWriteError("Stream write error"); }, "Stream write error"},
        {"another kind of exception", [] { throw std::bad_alloc(); },
         TApplication::ExternalExceptionMessage},
    };
    application.Title = "Vantrel Problem";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        backend.errorBoxes.clear();
        auto* failing = new TButton(&application);
        // Capturing the case by reference is sound because the pump below runs the handler within
        // the same iteration.
        failing->OnClick = [&](TObject*) {
            trace.push_back("before");
            c.fail();
            trace.push_back("after");
        };
        post(failing);
        // Queued behind the failing click and handled by the same pump call, which shows that the
        // failure does not end the pump.
        post(button("next"));
        application.ProcessMessages();
        EXPECT_EQ(trace, (std::vector<std::string>{"before", "next"}));
        EXPECT_EQ(backend.errorBoxes,
                  (std::vector<HeadlessBackend::ErrorBox>{{"Vantrel Problem", c.reported}}));
    }
}

TEST_F(MessageLoop, ATimerKeepsTickingAfterItsHandlerFailed)
{
    auto* t = new TTimer(&application);
    t->Interval = 100;
    t->OnTimer = [](TObject*) { throw Exception("tick failed"); };
    backend.virtualClock().advance(100ms);
    application.ProcessMessages();
    backend.virtualClock().advance(100ms);
    application.ProcessMessages();
    // One box for each tick: the failure at 100 ms left the timer armed for 200.
    EXPECT_EQ(backend.errorBoxes.size(), 2u);
}

TEST_F(MessageLoop, RunEndsOnlyWhenTheOutermostHandlerHasReturned)
{
    // The outer handler requests termination, then keeps pumping for a while: the quit
    // request is taken inside its pump call, ticks go on, and Run returns after it.
    auto* outer = new TButton(&application);
    bool terminatedInside = false;
    outer->OnClick = [&](TObject*) {
        application.Terminate();
        // Five advances from 1000 ms give five ticks, at 1100 to 1500. The first pump takes the
        // quit request before its tick, so all five are traced as terminated.
        for (int i = 0; i < 5; ++i) {
            backend.virtualClock().advance(100ms);
            application.ProcessMessages();
        }
        terminatedInside = application.Terminated;
        trace.push_back("outer returns");
    };
    timer("tick", 100);
    backend.click(1000ms, outer);

    application.Run();

    EXPECT_TRUE(terminatedInside);
    // Five ticks from the nested pumps and the final line make at least six entries. The assertion
    // also stops the test before the indexing below could reach outside a short trace.
    ASSERT_GE(trace.size(), 6u);
    EXPECT_EQ(trace.back(), "outer returns");
    EXPECT_EQ(trace[trace.size() - 2], "tick (terminated)");
    // 1000 ms for the click plus five times 100: Run returns without waiting for the tick due at
    // 1600.
    EXPECT_EQ(now(), 1500ms);
}

TEST_F(MessageLoop, RunWaitsForTheNextDeadlineAndTestsTerminatedAfterEachMessage)
{
    auto* stop = new TButton(&application);
    stop->OnClick = [&](TObject*) { application.Terminate(); };
    timer("tick", 100);
    backend.click(250ms, stop);

    application.Run();

    EXPECT_EQ(trace, (std::vector<std::string>{"tick", "tick"}));
    // Ticks come at 100 and 200, the click at 250. Run ends there, since waiting once more would
    // have moved the clock to 300 and added a third tick.
    EXPECT_EQ(now(), 250ms);
}

TEST_F(MessageLoop, AHandlerRunsOnlyWhenItsMessageIsTakenNotWhenInputArrives)
{
    // Input scripted during an unpumped handler waits in the queue until that handler
    // has returned.
    auto* busy = new TButton(&application);
    busy->OnClick = [&](TObject*) {
        backend.virtualClock().advance(500ms); // computes without pumping
        trace.push_back("busy done");
    };
    backend.click(0ms, busy);
    backend.at(100ms, [&] { post(button("waiting")); });
    auto* stop = new TButton(&application);
    stop->OnClick = [&](TObject*) { application.Terminate(); };
    // Later than the 500 ms at which the busy handler ends, so the waiting click is handled before
    // the quit is requested.
    backend.click(600ms, stop);

    application.Run();

    EXPECT_EQ(trace, (std::vector<std::string>{"busy done", "waiting"}));
}

} // namespace

namespace {

// Writes what it is told into a shared list, under its own name.
class NamedObserver final : public LoopObserver {
public:
    NamedObserver(std::string name, std::vector<std::string>& heard)
        : name_(std::move(name)), heard_(heard)
    {
    }
    void dispatchBegin(MessageTarget&) override { heard_.push_back(name_ + " begin"); }
    void dispatchEnd(MessageTarget&) override { heard_.push_back(name_ + " end"); }
    void pumpBegin() override { heard_.push_back(name_ + " pump"); }
    void pumpEnd() override { heard_.push_back(name_ + " pumped"); }
    void posted(const Message&) override { heard_.push_back(name_ + " posted"); }

private:
    std::string name_;
    // Held by reference so that several observers write into one list and their relative order
    // shows; the list must outlive them.
    std::vector<std::string>& heard_;
};

TEST_F(MessageLoop, EveryListenerHearsEachEventInTheOrderTheyWereAddedUntilItIsRemoved)
{
    std::vector<std::string> heard;
    NamedObserver first("a", heard), second("b", heard);
    // The leading :: selects the loop itself, since inside the test the plain name means the
    // fixture.
    ObserverList<LoopObserver>& listeners = ::MessageLoop::current().observers();
    listeners.add(first);
    listeners.add(second);
    TButton* outer = button("outer");
    // Removed while the loop tells of the dispatch that runs this handler.
    outer->OnClick = [&](TObject*) {
        // The queue is empty by now, so this nested pump adds just its begin and end, heard by
        // both listeners, in the middle of the outer dispatch.
        application.ProcessMessages();
        listeners.remove(second);
    };
    post(outer);

    application.ProcessMessages();
    // The listener is a local of this test while the list belongs to the loop, so it has to leave
    // before it is destroyed.
    listeners.remove(first);

    // The second listener hears the nested pump end and is then removed, so the end of the
    // dispatch and of the outer pump reach the first one alone.
    EXPECT_EQ(heard, (std::vector<std::string>{"a posted", "b posted", "a pump", "b pump",
                                               "a begin", "b begin", "a pump", "b pump", "a pumped",
                                               "b pumped", "a end", "a pumped"}));
}

} // namespace
