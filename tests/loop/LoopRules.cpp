#include "LoopRules.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "loop/ThreadStack.h"

using namespace std::chrono_literals;

void LoopRules::Host::handlerFailed(MessageTarget& target)
{
    // Called inside the catch block: what the handler threw can be looked at here.
    std::string what;
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "something that is no std::exception";
    }
    suite_.trace.push_back(suite_.live_.at(&target) + " failed: " + what);
}

LoopRules::Target::Target(LoopRules& suite, std::string name, Handler handler)
    : name(std::move(name)), suite_(suite), handler_(std::move(handler))
{
    suite_.live_[this] = this->name;
}

LoopRules::Target::~Target()
{
    suite_.loop.queue().forget(this);
    suite_.live_.erase(this);
}

void LoopRules::Target::dispatch(const Message&)
{
    if (handler_)
        handler_(*this);
    else
        suite_.trace.push_back(name);
}

LoopRules::LoopRules() : maker_(GetParam()), backend_(maker_.make()), loop(*backend_, host) {}

std::vector<std::string> LoopRules::takeAll()
{
    std::vector<std::string> taken;
    while (const std::optional<MessageQueue::Entry> entry = loop.queue().take()) {
        if (entry->kind == MessageQueue::Entry::Kind::Quit) {
            taken.push_back("quit");
            continue;
        }
        const auto found = live_.find(entry->message.target);
        taken.push_back(found != live_.end() ? found->second : "a destroyed target");
    }
    return taken;
}

#ifdef __EMSCRIPTEN__
// In a browser the guard counts nested dispatches, so the descent is one dispatch a level.
void LoopRules::atLowStack(const std::function<void()>& atTheBottom)
{
    bool returned = false;
    Target deeper(*this, "deeper", [&](Target& self) {
        if (loop.stackLow()) {
            atTheBottom();
            return;
        }
        post(self);
        loop.processMessages();
    });
    Target deep(*this, "deep", [&](Target&) {
        post(deeper);
        loop.processMessages();
        returned = true;
    });
    post(deep);
    loop.run(returned);
}
#else
namespace {

constexpr std::size_t Step = std::size_t{16} << 10;

// Takes Step bytes of stack per call until the loop finds the stack low. The stack the
// thread library reports bounds the descent, so a loop that never finds it low fails the
// test instead of overflowing.
__attribute__((noinline)) void descend(const MessageLoop& loop, std::size_t stepsLeft,
                                       const std::function<void()>& atTheBottom)
{
    if (loop.stackLow()) {
        atTheBottom();
        return;
    }
    if (stepsLeft == 0) {
        ADD_FAILURE() << "the stack never ran low";
        return;
    }
    // alloca, not an array: the sanitizer may move arrays off the thread's stack.
    char* frame = static_cast<char*>(__builtin_alloca(Step));
    std::memset(frame, 1, Step);
    descend(loop, stepsLeft - 1, atTheBottom);
    static_cast<volatile char*>(frame)[0] = frame[Step - 1]; // no tail call: the frame stays
}

} // namespace

void LoopRules::atLowStack(const std::function<void()>& atTheBottom)
{
    bool returned = false;
    Target deep(*this, "deep", [&](Target&) {
        descend(loop, ThreadStack::ofCallingThread().size / Step, atTheBottom);
        returned = true;
    });
    post(deep);
    loop.run(returned);
}
#endif

namespace {

using Names = std::vector<std::string>;

// Writes each change to what waits, as the queue and the loop tell it, by the targets' names.
class QueueEvents final : LoopObserver {
public:
    QueueEvents(MessageLoop& loop, const std::map<const MessageTarget*, std::string>& names)
        : loop_(loop), names_(names)
    {
        loop_.observers().add(*this);
    }
    QueueEvents(const QueueEvents&) = delete;
    QueueEvents& operator=(const QueueEvents&) = delete;
    ~QueueEvents() override { loop_.observers().remove(*this); }

    Names told;

private:
    void dispatchBegin(MessageTarget&) override {}
    void dispatchEnd(MessageTarget&) override {}
    void pumpBegin() override {}
    void pumpEnd() override {}
    void posted(const Message& message) override
    {
        told.push_back("posted " + names_.at(message.target) +
                       (message.made ? "" : " without the moment it was made"));
    }
    void taken(const Message& message) override
    {
        told.push_back("taken " + names_.at(message.target));
    }
    void quitPosted() override { told.push_back("quit posted"); }
    void quitTaken() override { told.push_back("quit taken"); }
    void deadlineSet(const MessageTarget& timer, std::optional<SteadyTime> deadline) override
    {
        told.push_back(names_.at(&timer) + (!deadline ? " disarmed"
                                            : *deadline > loop_.backend().clock().steadyNow()
                                                ? " due later"
                                                : " due already"));
    }
    void dropped(const MessageTarget& target) override
    {
        told.push_back("dropped " + names_.at(&target));
    }
    void tickHeld() override { told.push_back("tick held"); }

    MessageLoop& loop_;
    const std::map<const MessageTarget*, std::string>& names_;
};

TEST_P(LoopRules, PostedMessagesComeFirstInOrderThenTheQuitRequestThenDueTicks)
{
    Target tick(*this, "tick", [this](Target& self) {
        trace.push_back(self.name);
        loop.queue().stopTimer(&self); // one tick, however long the pump takes
    });
    arm(tick, 50ms);
    pass(60ms);
    loop.queue().postQuit(); // requested before the messages below were posted
    Target a(*this, "a"), b(*this, "b"), c(*this, "c");
    post(a);
    post(b);
    post(a);
    post(c);

    loop.processMessages();

    EXPECT_EQ(trace, (Names{"a", "b", "a", "c", "quit", "tick"}));
}

TEST_P(LoopRules, DueTicksComeEarliestDeadlineFirstWithOnePendingTickPerTimer)
{
    // By the time the pump runs, "fast" has missed three periods and "slow" one: each ticks
    // once, "fast" first. "slow" ends the test's ticking, however late the pump runs.
    Target fast(*this, "fast");
    Target slow(*this, "slow", [&](Target& self) {
        trace.push_back(self.name);
        loop.queue().stopTimer(&fast);
        loop.queue().stopTimer(&self);
    });
    arm(slow, 90ms);
    arm(fast, 30ms);
    pass(100ms);

    loop.processMessages();

    EXPECT_EQ(trace, (Names{"fast", "slow"}));
}

TEST_P(LoopRules, TakingATickMovesTheDeadlineByWholePeriodsPastTheMissedOnes)
{
    constexpr Milliseconds Interval = 30ms;
    Target tick(*this, "tick");
    arm(tick, Interval);
    const SteadyTime first = *loop.queue().nextDeadline();
    pass(100ms);

    // Taken straight from the queue: a pump call could take a second tick on a slow clock.
    const SteadyTime before = backend_->clock().steadyNow();
    const std::optional<MessageQueue::Entry> taken = loop.queue().take();
    const SteadyTime after = backend_->clock().steadyNow();

    ASSERT_TRUE(taken && taken->message.target == &tick);
    const SteadyTime next = *loop.queue().nextDeadline();
    EXPECT_EQ((next - first) % Interval, SteadyTime::zero()) << "the timer lost its phase";
    // The first deadline after the moment the tick was taken, which lies in [before, after].
    EXPECT_GT(next, before);
    EXPECT_LE(next - Interval, after);
}

TEST_P(LoopRules, APumpCallRunsEveryWaitingMessageToItsEndTheHandlerThatCalledItIncluded)
{
    int depth = 0;
    Target inner(*this, "inner");
    Target outer(*this, "outer", [&](Target& self) {
        const std::string at = std::to_string(++depth);
        trace.push_back("outer enters " + at);
        if (depth == 1) {
            post(inner);
            post(self);
            loop.processMessages();
        }
        trace.push_back("outer leaves " + at);
        --depth;
    });
    post(outer);

    loop.processMessages();

    EXPECT_EQ(trace, (Names{"outer enters 1", "inner", "outer enters 2", "outer leaves 2",
                            "outer leaves 1"}));
}

TEST_P(LoopRules, ATimersHandlerIsEnteredAgainWhileAnEarlierCallIsSuspendedInAPumpCall)
{
    constexpr Milliseconds Interval = 20ms;
    int depth = 0;
    Target tick(*this, "tick", [&](Target& self) {
        const std::string at = std::to_string(++depth);
        trace.push_back("tick enters " + at);
        if (depth < 3) {
            pass(Interval + 5ms);
            loop.processMessages();
        } else {
            loop.queue().stopTimer(&self);
        }
        trace.push_back("tick leaves " + at);
        --depth;
    });
    arm(tick, Interval);
    pass(Interval + 5ms);

    loop.processMessages();

    EXPECT_EQ(trace, (Names{"tick enters 1", "tick enters 2", "tick enters 3", "tick leaves 3",
                            "tick leaves 2", "tick leaves 1"}));
}

TEST_P(LoopRules, AHandlerThatThrowsIsReportedToTheHostAndTheLoopGoesOn)
{
    Target failsWithAnException(*this, "exception",
                                [](Target&) { throw std::runtime_error("no file"); });
    Target failsWithSomethingElse(*this, "other", [](Target&) { throw 42; });
    Target next(*this, "next");
    post(failsWithAnException);
    post(failsWithSomethingElse);
    post(next);

    loop.processMessages();

    EXPECT_EQ(trace, (Names{"exception failed: no file",
                            "other failed: something that is no std::exception", "next"}));
}

TEST_P(LoopRules, AMessageWaitingWhenTheErrorBoxOpensIsDispatchedWhereTheBackendSays)
{
    bool boxOpen = false;
    Target waiting(*this, "waiting", [&](Target& self) {
        trace.push_back(self.name + (boxOpen ? " inside the box" : " after the box"));
        maker_.closeErrorBox();
    });
    post(waiting);

    boxOpen = true;
    backend_->showErrorBox("Caption", "A handler failed");
    boxOpen = false;
    trace.push_back("the box returned");
    loop.processMessages();

    if (maker_.errorBox == LoopBackendMaker::ErrorBox::RunsTheLoop)
        EXPECT_EQ(trace, (Names{"waiting inside the box", "the box returned"}));
    else
        EXPECT_EQ(trace, (Names{"the box returned", "waiting after the box"}));
}

TEST_P(LoopRules, DestroyingATargetDropsItsPostedMessagesAndDisarmsIt)
{
    // Storage that outlives the target, so no live target can take its address.
    std::optional<Target> gone(std::in_place, *this, "gone");
    Target before(*this, "before"), after(*this, "after"), kept(*this, "kept");
    arm(*gone, 50ms);
    arm(kept, 50ms);
    post(before);
    post(*gone);
    post(after);
    post(*gone);
    pass(60ms);

    gone.reset();

    EXPECT_EQ(takeAll(), (Names{"before", "after", "kept"}));
}

TEST_P(LoopRules, EveryChangeToWhatWaitsIsToldAsItHappens)
{
    Target click(*this, "click"), timer(*this, "timer"), gone(*this, "gone");
    const std::map<const MessageTarget*, std::string> names{
        {&click, "click"}, {&timer, "timer"}, {&gone, "gone"}};
    QueueEvents events(loop, names);
    arm(timer, 50ms);
    post(gone);
    post(click);
    loop.queue().postQuit();
    loop.queue().postQuit();
    loop.queue().forget(&gone);
    pass(120ms);
    loop.queue().take();
    loop.queue().take();
    loop.queue().take();
    arm(timer, 50ms);
    loop.queue().stopTimer(&timer);

    EXPECT_EQ(events.told, (Names{"timer due later", "posted gone", "posted click", "quit posted",
                                  "dropped gone", "taken click", "quit taken", "taken timer",
                                  "timer due later", "timer due later", "timer disarmed"}));
}

TEST_P(LoopRules, BelowTheReserveTicksAreHeldAndPostedMessagesAreStillDispatched)
{
    Target tick(*this, "tick");
    Target first(*this, "first click"), second(*this, "second click");
    arm(tick, 20ms);
    Names atTheBottom;
    int reportsAtTheBottom = 0;
    atLowStack([&] {
        pass(30ms);
        post(first);
        post(second);
        loop.processMessages();
        atTheBottom = trace;
        reportsAtTheBottom = host.ticksHeldReports;
    });

    EXPECT_EQ(atTheBottom, (Names{"first click", "second click"}));
    EXPECT_EQ(reportsAtTheBottom, 1);
}

TEST_P(LoopRules, HeldTicksResumeOnceTheStackHasUnwound)
{
    Target tick(*this, "tick", [this](Target& self) {
        trace.push_back(self.name);
        loop.queue().stopTimer(&self);
    });
    arm(tick, 20ms);
    atLowStack([&] {
        pass(30ms);
        loop.processMessages();
        trace.push_back("unwinding");
    });

    loop.processMessages();

    EXPECT_EQ(trace, (Names{"unwinding", "tick"}));
}

TEST_P(LoopRules, AHeldTickIsReportedOncePerDescent)
{
    Target tick(*this, "tick");
    arm(tick, 20ms);
    const std::map<const MessageTarget*, std::string> names{{&tick, "tick"}};
    std::optional<QueueEvents> events;
    std::vector<int> reports;
    std::vector<Names> told;
    const auto pumpTwiceWithATickDue = [&] {
        pass(30ms);
        events.emplace(loop, names);
        loop.processMessages();
        loop.processMessages();
        told.push_back(events->told);
        events.reset();
        reports.push_back(host.ticksHeldReports);
    };

    atLowStack(pumpTwiceWithATickDue);
    atLowStack(pumpTwiceWithATickDue);

    EXPECT_EQ(reports, (std::vector<int>{1, 2}));
    // Its watchers hear of every pass that holds it.
    EXPECT_EQ(told, (std::vector<Names>(2, Names{"tick held", "tick held"})));
}

} // namespace
