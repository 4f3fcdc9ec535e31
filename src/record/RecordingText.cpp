#include "RecordingText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// A scenario counts time in whole milliseconds; a moment is taken at the millisecond it lies
// in, so that a replay posts input no later than the run did.
std::int64_t wholeMilliseconds(SteadyTime time)
{
    return std::chrono::floor<Milliseconds>(time).count();
}

std::string millisecondsText(SteadyTime time)
{
    return std::to_string(wholeMilliseconds(time)) + "ms";
}

// "12.437 s", for comments.
std::string secondsText(SteadyTime time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", std::chrono::duration<double>(time).count());
    return text;
}

std::string measuredText(SteadyTime time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms",
                  std::chrono::duration<double, std::milli>(time).count());
    return text;
}

std::string startText(LocalTime start)
{
    using namespace std::chrono;
    const sys_time<milliseconds> moment{milliseconds(start.milliseconds)};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{moment - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// A caption on one line of a comment.
std::string oneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// The setting line of a measured median, with a comment that says what was measured, `what`,
// and how, `how`; only the comment when nothing was. `least` is the smallest value the format
// takes.
std::string setting(const char* keyword, const MedianDuration& samples, const std::string& what,
                    const std::string& how, Milliseconds least)
{
    const std::string comment = "# " + std::string(keyword) + ": ";
    const std::optional<SteadyTime> median = samples.median();
    if (!median)
        return comment + "not measured, for want of " + what + "; the default holds\n";
    // Rounded to the nearest millisecond, the finest a scenario states.
    const Milliseconds rounded = std::max(std::chrono::round<Milliseconds>(*median), least);
    std::string text = comment + "the median of " + std::to_string(samples.count()) + " " + what +
                       ", " + how + ": " + measuredText(*median);
    if (rounded > std::chrono::round<Milliseconds>(*median))
        text += "; a scenario takes at least " + std::to_string(least.count()) + "ms";
    return text + "\n" + keyword + " " + std::to_string(rounded.count()) + "ms\n";
}

std::string actionText(const RunRecord::Action& action)
{
    using Kind = RunRecord::Action::Kind;
    switch (action.kind) {
    case Kind::Click:
        return "click " + action.control + "  # " + oneLine(action.caption) + "\n";
    case Kind::Check:
        return "check " + action.control + "  # " + oneLine(action.caption) + "\n";
    case Kind::Uncheck:
        return "uncheck " + action.control + "  # " + oneLine(action.caption) + "\n";
    case Kind::CloseBox:
        return "close-box\n";
    }
    return {};
}

} // namespace

std::string RecordingText(const RunRecord& record, SteadyTime now)
{
    std::string text =
        "# A run of Vantrel recorded with --record; vantrel-scenario replays it.\n"
        "# Times count from the start of the second in which the program started. Each action\n"
        "# is at the moment the window passed it on, or at the deadline of a timer tick that\n"
        "# was due then: the program takes input before a due tick.\n"
        "start " +
        startText(record.start) + "\n";
    text += setting("computation", record.computations, "computations of Function1",
                    "each timed from the moment its work buffer was obtained to its release, less "
                    "the handlers that its pump calls ran",
                    Milliseconds(0));
    text +=
        setting("wait-pass", record.waitPasses, "pump calls made by runs waiting for a busy flag",
                "each less the handlers it ran", Milliseconds(1));

    std::optional<std::int64_t> cursor;
    SteadyTime last{0};
    for (const RunRecord::Action& action : record.actions) {
        if (cursor != wholeMilliseconds(action.at)) {
            cursor = wholeMilliseconds(action.at);
            text += "at " + millisecondsText(action.at) + "\n";
        }
        text += actionText(action);
        last = std::max(last, action.at);
    }

    const SteadyTime ended = record.endedAt.value_or(now);
    text += "# " + (record.endedAt ? record.ending : std::string("the recording stopped")) +
            " at " + secondsText(ended) + "\n";
    text += "end " + millisecondsText(std::max(ended, last) + std::chrono::seconds(1)) + "\n";
    return text;
}
