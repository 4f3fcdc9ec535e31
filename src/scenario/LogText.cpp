#include "LogText.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "text/SysUtils.h"
#include "watch/StateColours.h"

namespace {

std::string indent(int depth)
{
    return std::string(static_cast<std::size_t>(depth > 1 ? 2 * (depth - 1) : 0), ' ');
}

// "12.345 s" of virtual time.
std::string seconds(SteadyTime time)
{
    const auto ms = std::chrono::duration_cast<Milliseconds>(time).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

std::vector<const QueueItem*> inTakingOrder(std::vector<const QueueItem*> waiting)
{
    std::sort(waiting.begin(), waiting.end(),
              [](const QueueItem* a, const QueueItem* b) { return takenBefore(*a, *b); });
    return waiting;
}

// What waits as the log goes on, at moments that only move forward: the items that began to
// wait by then, less those taken before the last line asked about, which can wait at no later
// moment; so each look goes through what overlaps it, not through the whole run.
class WaitingSweep {
public:
    explicit WaitingSweep(const Replay& replay)
    {
        for (const QueueItem& item : replay.queueItems)
            bySince_.push_back(&item);
        std::stable_sort(
            bySince_.begin(), bySince_.end(),
            [](const QueueItem* a, const QueueItem* b) { return a->since < b->since; });
    }

    // What waits at the moment of line `lines - 1`, just after it was written.
    std::vector<const QueueItem*> atLine(SteadyTime at, std::size_t lines)
    {
        advance(at, lines);
        return chosen([&](const QueueItem& item) { return item.waitsAt(at, lines); });
    }
    // What waits just after the watch's event `event`, at `at`, after `lines` lines.
    std::vector<const QueueItem*> afterEvent(std::size_t event, SteadyTime at, std::size_t lines)
    {
        advance(at, lines);
        return chosen([&](const QueueItem& item) { return item.waitsAfter(event, at); });
    }

private:
    void advance(SteadyTime at, std::size_t lines)
    {
        for (; next_ < bySince_.size() && bySince_[next_]->since <= at; ++next_)
            active_.push_back(bySince_[next_]);
        std::erase_if(active_, [&](const QueueItem* item) { return item->linesBeforeEnd < lines; });
    }
    template <class Waits> std::vector<const QueueItem*> chosen(Waits waits) const
    {
        std::vector<const QueueItem*> waiting;
        for (const QueueItem* item : active_) {
            if (waits(*item))
                waiting.push_back(item);
        }
        return inTakingOrder(std::move(waiting));
    }

    std::vector<const QueueItem*> bySince_;
    std::size_t next_ = 0;
    std::vector<const QueueItem*> active_;
};

// A change to the queue that no log line follows from: the quit request posted or taken, and
// input dropped.
struct SilentChange {
    std::size_t linesBefore;
    std::size_t event;
    SteadyTime at;
};

std::vector<SilentChange> silentChanges(const Replay& replay)
{
    std::vector<SilentChange> changes;
    for (const QueueItem& item : replay.queueItems) {
        if (item.kind == QueueItem::Kind::Quit)
            changes.push_back({item.linesBeforeQueued, item.queuedEvent, item.queued});
        const bool ended = item.ending != QueueItem::Ending::Waiting;
        if (ended &&
            (item.kind == QueueItem::Kind::Quit ||
             (item.kind == QueueItem::Kind::Input && item.ending == QueueItem::Ending::Dropped)))
            changes.push_back({item.linesBeforeEnd, item.endEvent, item.end});
    }
    std::sort(changes.begin(), changes.end(),
              [](const SilentChange& a, const SilentChange& b) { return a.event < b.event; });
    return changes;
}

// What still waited when the replay stopped; a tick once its deadline had passed.
std::vector<const QueueItem*> waitingAtTheEnd(const Replay& replay)
{
    std::vector<const QueueItem*> waiting;
    for (const QueueItem& item : replay.queueItems) {
        if (item.ending == QueueItem::Ending::Waiting &&
            (item.kind != QueueItem::Kind::Tick || item.since < replay.stoppedAt))
            waiting.push_back(&item);
    }
    return inTakingOrder(std::move(waiting));
}

// "Close() click; quit request; Timer1 tick, due 2.300 s ago, held"
std::string queueText(const std::vector<const QueueItem*>& waiting, SteadyTime at)
{
    if (waiting.empty())
        return "empty";
    std::string text;
    for (const QueueItem* item : waiting) {
        if (!text.empty())
            text += "; ";
        text += item->name;
        if (item->kind == QueueItem::Kind::Tick)
            text += ", due " + seconds(at - item->since) + " ago";
        if (shadeOf(*item, at) == QueueShade::Held)
            text += ", held";
    }
    return text;
}

} // namespace

void writeLog(std::ostream& out, const Replay& replay)
{
    for (const Replay::Line& line : replay.lines)
        out << line.item << '\n';
}

void writeStackView(std::ostream& out, const Replay& replay)
{
    std::size_t box = 0;
    const auto boxesBefore = [&](std::size_t line) {
        for (; box < replay.errorBoxes.size() && replay.errorBoxes[box].linesBefore <= line;
             ++box) {
            const Replay::ErrorBox& error = replay.errorBoxes[box];
            out << indent(error.depth) << "! error box \"" << error.caption << "\": " << error.text
                << '\n';
        }
    };
    // What waits, where it changed: after each line, and after each change that writes no
    // line of its own. Told by its entries and which of them are held.
    std::vector<std::pair<std::size_t, bool>> shown;
    const auto show = [&](const std::vector<const QueueItem*>& waiting, SteadyTime at, int depth) {
        std::vector<std::pair<std::size_t, bool>> now;
        for (const QueueItem* item : waiting)
            now.emplace_back(item->number, shadeOf(*item, at) == QueueShade::Held);
        if (now != shown)
            out << indent(depth) << "~ queue: " << queueText(waiting, at) << '\n';
        shown = std::move(now);
    };
    WaitingSweep sweep(replay);
    const std::vector<SilentChange> silent = silentChanges(replay);
    auto change = silent.begin();
    const auto silentAfter = [&](std::size_t lines, int depth) {
        for (; change != silent.end() && change->linesBefore <= lines; ++change)
            show(sweep.afterEvent(change->event, change->at, lines), change->at, depth);
    };
    silentAfter(0, 1);
    for (std::size_t i = 0; i < replay.lines.size(); ++i) {
        boxesBefore(i);
        const Replay::Line& line = replay.lines[i];
        out << indent(line.depth) << line.item << '\n';
        show(sweep.atLine(line.at, i + 1), line.at, line.depth);
        silentAfter(i + 1, line.depth);
    }
    boxesBefore(replay.lines.size());

    const std::string wall = FormatDateTime("HH:NN:SS", replay.wallClockAtStop);
    out << "--\n";
    if (replay.reachedEnd)
        out << "stopped at the end, " << wall << " (" << seconds(replay.stoppedAt)
            << "); the program had not ended\n";
    else
        out << "the program ended at " << wall << " (" << seconds(replay.stoppedAt)
            << ") with exit status " << replay.exitStatus << '\n';
    if (replay.stack.empty()) {
        out << "call stack: empty\n";
    } else {
        out << "call stack (" << replay.stack.size() << " deep, outermost first):\n";
        for (std::size_t bar : replay.stack) {
            const Replay::Bar& frame = replay.bars[bar];
            out << "  " << indent(frame.depth) << frame.name;
            if (frame.routine)
                out << " (" << frame.sender << "), "
                    << (frame.segments.empty() ? stateName(Replay::State::Waiting)
                                               : stateName(frame.segments.back()))
                    << " since "
                    << seconds(frame.segments.empty() ? frame.begin : frame.segments.back().begin);
            out << '\n';
        }
    }
    out << "queue at the end: " << queueText(waitingAtTheEnd(replay), replay.stoppedAt) << '\n';
    if (replay.standstill) {
        const Replay::Bar& waiting = replay.bars[replay.standstill->waiting];
        const Replay::Bar& holder = replay.bars[replay.standstill->holder];
        out << "standstill: " << waiting.name << " (" << waiting.sender << ") has waited since "
            << seconds(waiting.begin) << " for " << replay.flagOf(waiting.name) << ", held by "
            << holder.name << " (" << holder.sender << ") below it\n";
    }
    for (const Replay::Flag& flag : replay.flags)
        out << flag.name << ": " << (flag.set ? "true" : "false") << '\n';
    out << "message pump calls made by the routines: " << replay.pumpCalls << '\n';
    out << "work buffers held: " << replay.buffersHeld;
    if (replay.buffersHeld > 0)
        out << " (" << (replay.bytesHeld >> 20) << " MiB)";
    out << '\n';
    out << "termination request: ";
    switch (replay.termination) {
    case Replay::Termination::None:
        out << "none\n";
        break;
    case Replay::Termination::Requested:
        out << "pending, not yet taken by a loop\n";
        break;
    case Replay::Termination::Taken:
        out << (replay.reachedEnd ? "taken; Terminated is true, the main loop waits for the "
                                    "handlers above it to return\n"
                                  : "taken; the main loop ended\n");
        break;
    }
    out << "heartbeat (Label1): " << replay.heartbeat << '\n';
}
