#include "TraceWriter.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

double microseconds(SteadyTime time)
{
    return static_cast<double>(time.count()) / 1000.0;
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

void WriteTrace(std::ostream& out, const Replay& replay)
{
    std::vector<Event> events;
    for (const Replay::Bar& bar : replay.bars) {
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
        for (const Replay::Segment& segment : bar.segments)
            events.push_back({span(StateName(segment.state), "state", segment.begin, segment.end),
                              segment.begin, segment.end - segment.begin, 2 * bar.depth + 1});
    }
    // Viewers nest complete events by their order among those that begin together.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.duration != b.duration)
            return a.duration > b.duration;
        return a.level < b.level;
    });

    json trace = json::array();
    trace.push_back({{"name", "process_name"},
                     {"ph", "M"},
                     {"pid", 1},
                     {"tid", 1},
                     {"args", {{"name", "Vantrel Problem"}}}});
    trace.push_back({{"name", "thread_name"},
                     {"ph", "M"},
                     {"pid", 1},
                     {"tid", 1},
                     {"args", {{"name", "GUI thread"}}}});
    for (Event& event : events)
        trace.push_back(std::move(event.body));
    for (const Replay::Line& line : replay.lines) {
        json event =
            instant(line.item.size() > 9 ? line.item.substr(9) : line.item, "log", line.at);
        event["args"] = {{"line", line.item}, {"depth", line.depth}};
        trace.push_back(std::move(event));
    }
    for (const Replay::ErrorBox& box : replay.errorBoxes) {
        json event = instant("error box: " + box.text, "error box", box.at);
        event["args"] = {{"caption", box.caption}, {"text", box.text}};
        trace.push_back(std::move(event));
    }
    const json document = {{"traceEvents", std::move(trace)}, {"displayTimeUnit", "ms"}};
    out << document.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}
