// Watching a whole run as the real program does (watch/RunWatcher.h): the stack model fed by
// the loop and by the log's line hook, its bars queued and handed on at the loop's own pace,
// on the headless backend and the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Listeners.h"
#include "app/TApplication.h"
#include "backend_headless/HeadlessBackend.h"
#include "backend_headless/VirtualRun.h"
#include "program/VantrelUnit.h"
#include "program/VantrelWords.h"
#include "watch/RecentStack.h"
#include "watch/RunWatcher.h"
#include "watch/StackEventQueue.h"
#include "watch/StackSinks.h"
#include "watch/TraceWriter.h"

using namespace std::chrono_literals;

namespace {

struct Received final : StackSink {
    std::vector<StackBar> bars;
    std::vector<LogLine> lines;
    std::vector<QueueItem> items;
    std::vector<QueueLength> lengths;
    void barEnded(const StackBar& bar) override { bars.push_back(bar); }
    void lineAdded(const LogLine& line) override { lines.push_back(line); }
    void errorBoxShown(const ErrorBoxShown&) override {}
    void queueItemEnded(const QueueItem& item) override { items.push_back(item); }
    void queueLengthChanged(const QueueLength& length) override { lengths.push_back(length); }

    // The items of the ticks of `timer`, in the order they were learned of.
    std::vector<QueueItem> ticksOf(const std::string& timer) const
    {
        std::vector<QueueItem> ticks;
        for (const QueueItem& item : items) {
            if (item.name == timer + " tick")
                ticks.push_back(item);
        }
        std::sort(ticks.begin(), ticks.end(),
                  [](const QueueItem& a, const QueueItem& b) { return a.number < b.number; });
        return ticks;
    }
    const QueueItem* named(const std::string& name) const
    {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const QueueItem& item) { return item.name == name; });
        return found == items.end() ? nullptr : &*found;
    }
};

class WatchedRun : public ::testing::Test {
protected:
    HeadlessBackend backend;
    TApplication application{backend};
    StackEventQueue queue;
    RunWatcher watcher{backend, queue, vantrelWords()};
    VirtualRun run{backend, vantrelWords().computationPumpCalls};
    Received received;

    WatchedRun()
    {
        Application->CreateForm(Form1);
        run.computation = 128ms;
        run.waitPass = 20ms;
    }

    // Hands the queue on once a second from `from` to `until`, as the window's timer does,
    // and checks each time that what the model holds is only what is on the stack.
    void drainEverySecond(Milliseconds from, Milliseconds until, std::size_t mostOnStack)
    {
        for (Milliseconds at = from; at <= until; at += 1000ms) {
            backend.at(at, [this, mostOnStack] {
                queue.drainInto(received);
                EXPECT_LE(watcher.model().stack().size(), mostOnStack);
                for (const StackBar& bar : received.bars)
                    EXPECT_FALSE(bar.open) << bar.name << " handed out while on the stack";
            });
        }
    }

    std::vector<std::string> logItems() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < Form1->ListBox1->Items->Count(); ++i)
            items.emplace_back((*Form1->ListBox1->Items)[i]);
        return items;
    }
};

TEST_F(WatchedRun, TicksHandOutEveryBarAsItEndsAndTheModelKeepsOnlyTheStack)
{
    backend.click(0ms, Form1->Button1);
    drainEverySecond(500ms, 12s, 4);
    backend.at(12s + 500ms, [] { Application->Terminate(); });

    Application->Run();
    watcher.finish(watcher.now());
    queue.drainInto(received);

    // Every bar once, all ended, numbered in the order they began.
    std::set<std::size_t> numbers;
    std::map<std::string, int> handlers;
    for (const StackBar& bar : received.bars) {
        EXPECT_TRUE(numbers.insert(bar.number).second) << "bar " << bar.number << " twice";
        EXPECT_LE(bar.begin, bar.end);
        ++handlers[bar.name];
    }
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(*numbers.rbegin() + 1, numbers.size());
    EXPECT_EQ(handlers["Timer1Timer"], 12);
    EXPECT_EQ(handlers["Timer2Timer"], 4);
    // The watcher listens beside the list box: the window holds every line the model saw.
    std::vector<std::string> seen;
    for (const LogLine& line : received.lines)
        seen.push_back(line.item);
    EXPECT_EQ(seen, logItems());
}

TEST_F(WatchedRun, AStandstillEndsWithItsRunsOpenAndTheStreamedTraceIsOneDocument)
{
    backend.toggle(0ms, Form1->CheckBox1, true);
    backend.click(0ms, Form1->Button1);
    std::ostringstream out;
    TraceWriter trace(out);
    std::optional<Standstill> standstill;
    std::vector<std::size_t> stack;
    int linesWatched = 0;
    // Written out twice a second as the live program does; a process killed after any of those
    // leaves what was written, which opens as the array form without its closing bracket.
    std::vector<std::string> cut;
    for (Milliseconds at = 500ms; at < 10s; at += 500ms)
        backend.at(at, [&] {
            queue.drainInto(trace);
            trace.flush();
            cut.push_back(out.str());
        });
    // The watching ends in the standstill, as on SIGTERM; the program then goes on unwatched.
    backend.at(10s, [&] {
        standstill = watcher.model().standstill();
        stack = watcher.model().stack();
        watcher.finish(watcher.now());
        queue.drainInto(trace);
        trace.close();
        linesWatched = Form1->ListBox1->Items->Count();
    });
    backend.toggle(11s, Form1->CheckBox1, false);
    backend.click(11s, Form1->Button1);
    backend.at(12s, [] { Application->Terminate(); });
    Application->Run();

    ASSERT_TRUE(standstill.has_value());
    ASSERT_GE(stack.size(), 5u);
    std::size_t eventsBefore = 0;
    for (const std::string& text : cut) {
        ASSERT_EQ(text.back(), '}') << "cut inside an event";
        const nlohmann::json events = nlohmann::json::parse(text + "]", nullptr, false);
        ASSERT_TRUE(events.is_array()) << text;
        EXPECT_GE(events.size(), eventsBefore);
        eventsBefore = events.size();
    }
    EXPECT_GT(eventsBefore, 20u) << "bars and lines were written as the run went";
    const nlohmann::json document = nlohmann::json::parse(out.str());
    ASSERT_TRUE(document.is_array());
    int open = 0, lines = 0;
    for (const nlohmann::json& event : document) {
        open += event.contains("args") && event["args"].contains("on the stack at the end");
        lines += event.value("cat", "") == "log";
    }
    EXPECT_EQ(open, static_cast<int>(stack.size()));
    EXPECT_EQ(lines, linesWatched);
}

TEST_F(WatchedRun, TheLivePictureHoldsTheLastSecondsAndTheWholeStackWithItsStandstill)
{
    backend.toggle(0ms, Form1->CheckBox1, true);
    backend.click(0ms, Form1->Button1);
    RecentStack recent(2s);
    StackSinks sinks;
    sinks.add(recent);
    sinks.add(received);
    std::vector<StackSnapshot> shots;
    for (Milliseconds at = 500ms; at <= 10s; at += 500ms) {
        backend.at(at, [&, at] {
            queue.drainInto(sinks);
            shots.push_back(recent.snapshot(watcher.model(), watcher.queue(), watcher.now()));
            EXPECT_EQ(shots.back().now, at) << "the watching began at 0";
        });
    }
    backend.at(10500ms, [] { Application->Terminate(); });
    backend.toggle(10s + 100ms, Form1->CheckBox1, false);
    backend.click(10s + 100ms, Form1->Button1);
    Application->Run();

    ASSERT_EQ(shots.size(), 20u);
    const StackSnapshot& last = shots.back();
    // Ended bars within the last two seconds only; then the stack, each bar ending now.
    std::size_t ended = 0;
    for (const StackBar& bar : last.bars) {
        EXPECT_GE(bar.end, last.now - 2s) << bar.name;
        ended += bar.end < last.now;
    }
    ASSERT_GE(last.bars.size() - ended, 5u);
    EXPECT_EQ(last.depth, static_cast<int>(last.bars.size() - ended));
    ASSERT_TRUE(last.standstill.has_value());
    std::set<std::size_t> shown;
    for (const StackBar& bar : last.bars)
        shown.insert(bar.number);
    EXPECT_TRUE(shown.contains(last.standstill->waiting));
    EXPECT_TRUE(shown.contains(last.standstill->holder));
    EXPECT_EQ(last.onStack, last.bars.size() - ended);
    // The standstill's holder holds the flag its waiting run waits for.
    const auto held = std::find_if(last.flags.begin(), last.flags.end(), [&](const FlagHold& hold) {
        return hold.holder == last.standstill->holder;
    });
    ASSERT_NE(held, last.flags.end());
    EXPECT_EQ(held->flag, "Function1");
    EXPECT_EQ(held->waiter, last.standstill->waiting);
    // Bars that ended early in the run are in the sink, no longer in the picture.
    ASSERT_FALSE(received.bars.empty());
    EXPECT_LT(received.bars.front().end, last.now - 2s);
    EXPECT_FALSE(shown.contains(received.bars.front().number));
}

// The closing pair: both clicks are made while Timer1's run computes without pumping. The
// first click's handler requests the quit, which waits behind the second click until that
// one's handler has written its line.
TEST_F(WatchedRun, TheQuitRequestWaitsBehindAClickMadeDuringAnUnpumpedComputation)
{
    backend.click(0ms, Form1->Button1);
    backend.click(1050ms, Form1->Button4);
    backend.click(1050ms, Form1->Button3);
    std::vector<std::string> waitingAtCloseLine;
    const OnLine lineWatch(*Form1->ListBox1->Items, [&](std::string_view line) {
        if (!line.ends_with("Close()"))
            return;
        for (const QueueItem& item : watcher.queue().waiting())
            if (item.kind != QueueItem::Kind::Tick)
                waitingAtCloseLine.push_back(item.name);
    });
    Application->Run();
    watcher.finish(watcher.now());
    queue.drainInto(received);

    const std::vector<std::string> log = logItems();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_TRUE(log[5].ends_with("Application->Terminate()"));
    EXPECT_TRUE(log[6].ends_with("Close()"));
    const QueueItem* terminate = received.named("Application->Terminate() click");
    const QueueItem* close = received.named("Close() click");
    const QueueItem* quit = received.named("quit request");
    ASSERT_TRUE(terminate && close && quit);
    // When the handler of "Application->Terminate()" has posted the quit request, it waits
    // behind the click, which is taken first: at the line of "Close()" the request alone waits.
    const SteadyTime terminateLine = received.lines[5].at;
    EXPECT_FALSE(terminate->waitsAt(terminateLine, 6));
    EXPECT_TRUE(close->waitsAt(terminateLine, 6));
    EXPECT_FALSE(quit->waitsAt(terminateLine, 6)) << "posted after its line";
    EXPECT_TRUE(close->waitsAfter(quit->queuedEvent, quit->queued));
    EXPECT_TRUE(takenBefore(*close, *quit));
    EXPECT_EQ(waitingAtCloseLine, std::vector<std::string>{"quit request"});
    // Both waited from the moment they were made, through the computation, which the loop
    // collected them after.
    EXPECT_EQ(terminate->since, 1050ms);
    EXPECT_EQ(close->since, 1050ms);
    EXPECT_EQ(close->queued, 1000ms + run.computation);
    EXPECT_EQ(terminate->linesBeforeEnd, 5u);
    EXPECT_EQ(close->linesBeforeEnd, 6u);
    EXPECT_EQ(quit->linesBeforeEnd, 7u);
    EXPECT_EQ(quit->ending, QueueItem::Ending::Taken);
    EXPECT_EQ(close->ending, QueueItem::Ending::Taken);
}

// CheckBox1 off and a computation of two and a half periods: Timer1's tick is due from its
// deadline through the computation and taken once after it; the deadline it missed meanwhile
// makes no tick of its own.
TEST_F(WatchedRun, ATickDueThroughAnUnpumpedComputationIsTakenOnceAfterIt)
{
    run.computation = 2500ms;
    backend.click(0ms, Form1->Button1);
    backend.at(5s, [] { Application->Terminate(); });
    Application->Run();
    watcher.finish(watcher.now());
    queue.drainInto(received);

    const std::vector<QueueItem> ticks = received.ticksOf("Timer1");
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].since, 1s);
    EXPECT_EQ(ticks[0].end, 1s);
    EXPECT_EQ(ticks[1].since, 2s) << "due at its deadline, during the computation";
    EXPECT_EQ(ticks[1].end, 3500ms) << "taken once the computation is over";
    EXPECT_EQ(ticks[1].ending, QueueItem::Ending::Taken);
    EXPECT_EQ(ticks[2].since, 4s) << "the deadline at 3 s was skipped";
    // The queue's length follows the clock and never goes below nothing.
    for (std::size_t i = 1; i < received.lengths.size(); ++i) {
        EXPECT_LE(received.lengths[i - 1].at, received.lengths[i].at);
        EXPECT_GE(received.lengths[i].waiting, 0);
    }
}

// "Timer OFF" made during the computation is taken first once it is over, and disarming the
// timers drops the ticks that were due behind it.
TEST_F(WatchedRun, DisarmingATimerDropsItsDueTick)
{
    run.computation = 2500ms;
    backend.click(0ms, Form1->Button1);
    backend.click(3s, Form1->Button2);
    backend.at(5s, [] { Application->Terminate(); });
    Application->Run();
    watcher.finish(watcher.now());
    queue.drainInto(received);

    const QueueItem* off = received.named("Timer OFF click");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->end, 3500ms);
    for (const char* timer : {"Timer1", "Timer2"}) {
        const std::vector<QueueItem> ticks = received.ticksOf(timer);
        ASSERT_FALSE(ticks.empty()) << timer;
        EXPECT_EQ(ticks.back().ending, QueueItem::Ending::Dropped) << timer;
        EXPECT_EQ(ticks.back().end, 3500ms) << timer;
    }
}

} // namespace

namespace {

// The live window looks at the queue between polls too (a modal box's own loop waits without
// polling): settling brings in the ticks whose deadline passed since the last report.
TEST_F(WatchedRun, SettlingBetweenPollsBringsInTheTicksDueSince)
{
    run.computation = 500ms;
    backend.click(0ms, Form1->Button1);
    std::optional<std::vector<std::string>> before, after;
    const auto names = [this] {
        std::vector<std::string> waiting;
        for (const QueueItem& item : watcher.queue().waiting())
            waiting.push_back(item.name);
        return waiting;
    };
    // At the end of the first computation, made without a pump call.
    const OnBuffers buffers(nullptr, [&](const LargeBuffer&) {
        if (before)
            return;
        before = names();
        watcher.settle();
        after = names();
    });
    backend.at(3s, [] { Application->Terminate(); });
    Application->Run();

    ASSERT_TRUE(before && after);
    EXPECT_EQ(*before, std::vector<std::string>{});
    EXPECT_EQ(*after, std::vector<std::string>{"Timer3 tick"});
}

} // namespace
