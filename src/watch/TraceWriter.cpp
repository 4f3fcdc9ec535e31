#include "TraceWriter.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using nlohmann::json;

double microseconds(SteadyTime time)
{
    return static_cast<double>(time.count()) / 1000.0;
}

std::string text(const json& event)
{
    return event.dump(-1, ' ', false, json::error_handler_t::replace);
}

struct Event {
    json body;
    SteadyTime at;
    SteadyTime duration;
    int level; // among events that begin and end together, the outer one has the lower level
};

json span(const std::string& name, const char* category, SteadyTime begin, SteadyTime end)
{
    return {{"name", name},
            {"cat", category},
            {"ph", "X"},
            {"ts", microseconds(begin)},
            {"dur", microseconds(end - begin)},
            {"pid", 1},
            {"tid", 1}};
}

json instant(const std::string& name, const char* category, SteadyTime at)
{
    return {{"name", name},           {"cat", category}, {"ph", "i"}, {"s", "t"},
            {"ts", microseconds(at)}, {"pid", 1},        {"tid", 1}};
}

} // namespace

TraceWriter::TraceWriter(std::ostream& out) : out_(out)
{
    // The array form, one event a line: what is cut off after any event still opens.
    pending_.push_back('[');
    pending_ += text({{"name", "process_name"},
                      {"ph", "M"},
                      {"pid", 1},
                      {"tid", 1},
                      {"args", {{"name", "Vantrel Problem"}}}});
    write(text({{"name", "thread_name"},
                {"ph", "M"},
                {"pid", 1},
                {"tid", 1},
                {"args", {{"name", "GUI thread"}}}}));
}

void TraceWriter::write(const std::string& event)
{
    pending_ += ",\n";
    pending_ += event;
}

void TraceWriter::flush()
{
    // One write of whole events, so that a process killed at any moment leaves whole events.
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    out_.flush();
    pending_.clear();
}

void TraceWriter::bars(std::span<const StackBar> bars)
{
    std::vector<Event> events;
    for (const StackBar& bar : bars) {
        const std::string name = bar.routine ? bar.name + " (" + bar.sender + ")" : bar.name;
        json event = span(name, bar.routine ? "routine" : "handler", bar.begin, bar.end);
        event["args"] = {{"depth", bar.depth}};
        if (bar.open)
            event["args"]["on the stack at the end"] = true;
        if (bar.failed)
            event["args"]["left by an exception"] = true;
        events.push_back({std::move(event), bar.begin, bar.end - bar.begin, 2 * bar.depth});
        if (!bar.routine)
            continue;
        for (const StateSegment& segment : bar.segments) {
            json state = span(stateName(segment), "state", segment.begin, segment.end);
            state["args"] = {{"depth", bar.depth}};
            events.push_back(
                {std::move(state), segment.begin, segment.end - segment.begin, 2 * bar.depth + 1});
        }
    }
    // Viewers nest complete events by their order among those that begin together.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.duration != b.duration)
            return a.duration > b.duration;
        return a.level < b.level;
    });
    for (const Event& event : events)
        write(text(event.body));
}

void TraceWriter::line(const LogLine& line)
{
    json event =
        instant(line.item.size() > LogLine::StampLength ? line.item.substr(LogLine::StampLength)
                                                        : line.item,
                "log", line.at);
    event["args"] = {{"line", line.item}, {"depth", line.depth}};
    write(text(event));
}

void TraceWriter::errorBox(const ErrorBoxShown& box)
{
    json event = instant("error box: " + box.text, "error box", box.at);
    event["args"] = {{"caption", box.caption}, {"text", box.text}};
    write(text(event));
}

void TraceWriter::queueItem(const QueueItem& item)
{
    const char* begun = item.kind == QueueItem::Kind::Tick ? "due: " : "posted: ";
    json posted = instant(begun + item.name, "queue", item.queued);
    posted["args"] = {{"item", item.number}};
    if (item.since < item.queued)
        posted["args"]["made at"] = microseconds(item.since);
    write(text(posted));
    if (item.heldSince) {
        json held = instant("held: " + item.name, "queue", *item.heldSince);
        held["args"] = {{"item", item.number}};
        write(text(held));
    }
    if (item.ending == QueueItem::Ending::Waiting)
        return;
    json ended =
        instant((item.ending == QueueItem::Ending::Taken ? "taken: " : "dropped: ") + item.name,
                "queue", item.end);
    ended["args"] = {{"item", item.number},
                     {"waited (ms)", microseconds(item.end - item.since) / 1000.0}};
    write(text(ended));
}

void TraceWriter::queueLength(const QueueLength& length)
{
    write(text({{"name", "queue"},
                {"ph", "C"},
                {"ts", microseconds(length.at)},
                {"pid", 1},
                {"args", {{"waiting", length.waiting}}}}));
}

void TraceWriter::close()
{
    if (closed_)
        return;
    closed_ = true;
    pending_ += "]\n";
    flush();
}
