#include "PageStackView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend_web/WebPage.h"
#include "watch/QueueSummary.h"
#include "watch/StackSummary.h"
#include "watch/StateColours.h"

namespace {

// How far back the view looks, and how often it is sent: often enough to follow the run,
// seldom enough that the page draws each one.
constexpr SteadyTime ViewSpan = std::chrono::seconds(10);
constexpr SteadyTime ViewEvery = std::chrono::milliseconds(200);
// A tick a pumping loop takes within a few milliseconds is not worth a line of the lane: ticks
// show once they have waited about a column of a 640-pixel picture of ten seconds.
constexpr SteadyTime ShownTickWait = std::chrono::milliseconds(16);

double milliseconds(SteadyTime time)
{
    return std::chrono::duration<double, std::milli>(time).count();
}

const char* stateKey(RunState state)
{
    switch (state) {
    case RunState::Handler:
        return "Handler";
    case RunState::Waiting:
        return "Waiting";
    case RunState::Computing:
        return "Computing";
    case RunState::Calling:
        return "Calling";
    case RunState::InPumpCall:
        return "InPumpCall";
    }
    return "";
}

const char* kindKey(QueueItem::Kind kind)
{
    switch (kind) {
    case QueueItem::Kind::Input:
        return "Input";
    case QueueItem::Kind::Quit:
        return "Quit";
    case QueueItem::Kind::Tick:
        return "Tick";
    }
    return "";
}

const char* endingKey(QueueItem::Ending ending)
{
    switch (ending) {
    case QueueItem::Ending::Waiting:
        return "Waiting";
    case QueueItem::Ending::Taken:
        return "Taken";
    case QueueItem::Ending::Dropped:
        return "Dropped";
    }
    return "";
}

bool shown(const QueueItem& item, bool waiting, SteadyTime now)
{
    if (item.kind != QueueItem::Kind::Tick)
        return true;
    const SteadyTime end = waiting ? now : item.end;
    return end - item.since >= ShownTickWait;
}

nlohmann::json barJson(const StackBar& bar)
{
    nlohmann::json segments = nlohmann::json::array();
    for (const StateSegment& segment : bar.segments)
        segments.push_back({{"begin", milliseconds(segment.begin)},
                            {"end", milliseconds(segment.end)},
                            {"state", stateKey(segment.state)},
                            {"colour", colourOf(segment.state).fill},
                            {"label", stateName(segment)}});
    return {
        {"number", bar.number},         {"name", bar.name},     {"sender", bar.sender},
        {"routine", bar.routine},       {"depth", bar.depth},   {"begin", milliseconds(bar.begin)},
        {"end", milliseconds(bar.end)}, {"failed", bar.failed}, {"segments", std::move(segments)}};
}

} // namespace

std::string pageStackJson(const StackSnapshot& shot)
{
    nlohmann::json bars = nlohmann::json::array();
    for (const StackBar& bar : shot.bars)
        bars.push_back(barJson(bar));

    nlohmann::json flags = nlohmann::json::array();
    nlohmann::json marks = nlohmann::json::array();
    for (const FlagHold& hold : shot.flags) {
        flags.push_back({{"flag", hold.flag},
                         {"holder", hold.holder},
                         {"waiter", hold.waiter ? nlohmann::json(*hold.waiter) : nullptr}});
        const StackBar* holder = shot.barOnStack(hold.holder);
        const StackBar* waiter = hold.waiter ? shot.barOnStack(*hold.waiter) : nullptr;
        if (holder == nullptr || waiter == nullptr)
            continue;
        marks.push_back({{"bar", holder->number},
                         {"text", runOf(*holder) + " holds " + hold.flag},
                         {"kind", "holds"}});
        marks.push_back({{"bar", waiter->number},
                         {"text", runOf(*waiter) + " waits for " + hold.flag},
                         {"kind", "waits"}});
    }

    nlohmann::json queue = nlohmann::json::array();
    std::vector<const QueueItem*> waiting;
    const std::size_t firstWaiting = shot.queue.size() - std::min(shot.waiting, shot.queue.size());
    for (std::size_t i = 0; i < shot.queue.size(); ++i) {
        const QueueItem& item = shot.queue[i];
        const bool stillWaiting = i >= firstWaiting;
        if (!shown(item, stillWaiting, shot.now))
            continue;
        if (stillWaiting)
            waiting.push_back(&item);
        queue.push_back(
            {{"number", item.number},
             {"kind", kindKey(item.kind)},
             {"name", item.name},
             {"since", milliseconds(item.since)},
             {"end",
              stillWaiting ? nlohmann::json(nullptr) : nlohmann::json(milliseconds(item.end))},
             {"ending", endingKey(stillWaiting ? QueueItem::Ending::Waiting : item.ending)},
             {"heldSince",
              item.heldSince ? nlohmann::json(milliseconds(*item.heldSince)) : nullptr},
             {"colour", colourOf(shadeOf(item, shot.now)).fill},
             {"label", laneName(item, stillWaiting, shot.now)}});
    }
    std::sort(waiting.begin(), waiting.end(),
              [](const QueueItem* a, const QueueItem* b) { return takenBefore(*a, *b); });
    const std::string queueText = describeQueue(waiting, shot.now);

    nlohmann::json legend = nlohmann::json::array();
    for (const RunState state : {RunState::Handler, RunState::Waiting, RunState::Computing,
                                 RunState::Calling, RunState::InPumpCall})
        legend.push_back({{"colour", colourOf(state).fill}, {"label", colourOf(state).label}});
    for (const QueueShade shade :
         {QueueShade::Input, QueueShade::Quit, QueueShade::Tick, QueueShade::Held})
        legend.push_back({{"colour", colourOf(shade).fill}, {"label", colourOf(shade).label}});

    const nlohmann::json view = {
        {"now", milliseconds(shot.now)},
        {"span", milliseconds(shot.span)},
        {"text", describeStack(shot) + (queueText.empty() ? "" : " " + queueText)},
        {"bars", std::move(bars)},
        {"onStack", shot.onStack},
        {"standstill", shot.standstill ? nlohmann::json{{"waiting", shot.standstill->waiting},
                                                        {"holder", shot.standstill->holder}}
                                       : nlohmann::json(nullptr)},
        {"flags", std::move(flags)},
        {"marks", std::move(marks)},
        {"queue", std::move(queue)},
        {"legend", std::move(legend)},
        {"standstillColour", StandstillColour},
    };
    return view.dump();
}

PageStackView::PageStackView(Backend& backend, const RunWords& words)
    : backend_(backend), watcher_(backend, pending_, words), recent_(ViewSpan),
      lastSent_(watcher_.now() - ViewEvery)
{
    backend_.observers().add(*this);
}

PageStackView::~PageStackView()
{
    backend_.observers().remove(*this);
}

void PageStackView::polled()
{
    const SteadyTime now = watcher_.now();
    if (now - lastSent_ < ViewEvery)
        return;
    lastSent_ = now;
    watcher_.settle();
    pending_.drainInto(recent_);
    vantrelPageStackView(
        pageStackJson(recent_.snapshot(watcher_.model(), watcher_.queue(), now)).c_str());
}
