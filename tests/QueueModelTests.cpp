// The queue model fed by hand (watch/QueueModel.h): which ticks the stack guard holds and
// from when, and the order in which what waits is told.
#include <gtest/gtest.h>

#include <vector>

#include "loop/Message.h"
#include "loop/MessageTarget.h"
#include "watch/QueueModel.h"

using namespace std::chrono_literals;

namespace {

struct Target final : MessageTarget {
    void dispatch(const Message&) override {}
};

struct Kept final : StackSink {
    std::vector<QueueItem> items;
    void barEnded(const StackBar&) override {}
    void lineAdded(const LogLine&) override {}
    void errorBoxShown(const ErrorBoxShown&) override {}
    void queueItemEnded(const QueueItem& item) override { items.push_back(item); }
    void queueLengthChanged(const QueueLength&) override {}
};

// A hold covers the ticks due when the loop passes them over; one falling due later is held
// only from the next pass that holds it, and a tick keeps the moment it was first held.
TEST(QueueModel, ATickIsHeldFromTheFirstPassThatHeldItUntilItIsTaken)
{
    Kept kept;
    QueueModel queue(kept);
    Target early, late;
    queue.deadlineSet(early, 100ms, 0ms);
    queue.deadlineSet(late, 300ms, 0ms);

    queue.tickHeld(200ms);
    queue.settle(350ms);
    std::vector<QueueItem> waiting = queue.waiting();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].heldSince, 200ms);
    EXPECT_EQ(waiting[1].since, 300ms);
    EXPECT_EQ(waiting[1].heldSince, std::nullopt) << "not yet due at the first hold";

    queue.tickHeld(400ms);
    queue.tickHeld(450ms);
    waiting = queue.waiting();
    EXPECT_EQ(waiting[0].heldSince, 200ms);
    EXPECT_EQ(waiting[1].heldSince, 400ms);

    queue.taken({MessageKind::Tick, &early}, 500ms);
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(kept.items[0].since, 100ms);
    EXPECT_EQ(kept.items[0].heldSince, 200ms);
    EXPECT_EQ(kept.items[0].end, 500ms);
    EXPECT_EQ(kept.items[0].ending, QueueItem::Ending::Taken);
}

// Posted input in the order posted, then the quit request, then the ticks by deadline.
TEST(QueueModel, WhatWaitsIsToldInTheOrderALoopTakesIt)
{
    Kept kept;
    QueueModel queue(kept);
    Target timerLate, timerEarly, control;
    queue.deadlineSet(timerLate, 50ms, 0ms);
    queue.deadlineSet(timerEarly, 20ms, 0ms);
    queue.quitPosted(60ms);
    queue.posted({MessageKind::Click, &control}, 70ms, 80ms);
    queue.posted({MessageKind::Close, &control}, 10ms, 90ms);

    std::vector<QueueItem::Kind> kinds;
    std::vector<SteadyTime> since;
    for (const QueueItem& item : queue.waiting()) {
        kinds.push_back(item.kind);
        since.push_back(item.since);
    }
    using Kind = QueueItem::Kind;
    EXPECT_EQ(kinds, (std::vector{Kind::Input, Kind::Input, Kind::Quit, Kind::Tick, Kind::Tick}));
    EXPECT_EQ(since, (std::vector<SteadyTime>{70ms, 10ms, 60ms, 20ms, 50ms}));
}

} // namespace
