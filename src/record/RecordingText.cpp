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

// A measured median as a scenario sets it: rounded to the nearest millisecond, the finest a
// scenario states, and at least `least`, the smallest value the format takes.
std::optional<Milliseconds> settingValue(const MedianDuration& samples, Milliseconds least)
{
    const std::optional<SteadyTime> median = samples.median();
    if (!median)
        return std::nullopt;
    return std::max(std::chrono::round<Milliseconds>(*median), least);
}

// The setting line of a measured median, with a comment that says what was measured, `what`,
// and how, `how`; only the comment when nothing was.
std::string setting(const char* keyword, const MedianDuration& samples, const std::string& what,
                    const std::string& how, Milliseconds least)
{
    const std::string comment = "# " + std::string(keyword) + ": ";
    const std::optional<SteadyTime> median = samples.median();
    if (!median)
        return comment + "not measured, for want of " + what + "; the default holds\n";
    const Milliseconds rounded = *settingValue(samples, least);
    std::string text = comment + "the median of " + std::to_string(samples.count()) + " " + what +
                       ", " + how + ": " + measuredText(*median);
    if (rounded > std::chrono::round<Milliseconds>(*median))
        text += "; a scenario takes at least " + std::to_string(least.count()) + "ms";
    return text + "\n" + keyword + " " + std::to_string(rounded.count()) + "ms\n";
}

// Each computation's own length, some to a line. One that had not ended goes on a line of its
// own that says so: with the length its pace gave it, or else the `computation` setting. Without
// a setting, the list stops before the first that has neither, and those past it take the
// default.
std::string computationsText(const std::vector<RunRecord::ComputationLength>& lengths,
                             std::optional<Milliseconds> setting)
{
    constexpr std::size_t PerLine = 10;
    std::string text;
    std::size_t onLine = 0;
    for (std::size_t index = 0; index < lengths.size(); ++index) {
        const RunRecord::ComputationLength& computation = lengths[index];
        if (computation.ended) {
            const Milliseconds rounded =
                std::max(std::chrono::round<Milliseconds>(*computation.length), Milliseconds(0));
            text += (onLine == 0 ? "computations " : " ") + std::to_string(rounded.count()) + "ms";
            if (++onLine == PerLine) {
                text += "\n";
                onLine = 0;
            }
            continue;
        }
        if (!computation.length && !setting)
            break;
        // Rounded up, so that a replay's pump calls come no earlier than the run's did.
        const Milliseconds length =
            computation.length ? std::chrono::ceil<Milliseconds>(*computation.length) : *setting;
        text += std::string(onLine > 0 ? "\n" : "") + "computations " +
                std::to_string(length.count()) + "ms  # the " + std::to_string(index + 1) +
                ". had not ended when the recording stopped: " +
                (computation.length ? "the length its pace so far gives it"
                                    : "the computation setting") +
                "\n";
        onLine = 0;
    }
    if (text.empty())
        return {};
    return "# computations: each computation's own length, measured as above, in the order they "
           "began\n" +
           text + (onLine > 0 ? "\n" : "");
}

std::string actionText(const RunRecord::Action& action)
{
    using Kind = RunRecord::Action::Kind;
    std::string text;
    switch (action.kind) {
    case Kind::Click:
        text = "click " + action.control;
        break;
    case Kind::Check:
        text = "check " + action.control;
        break;
    case Kind::Uncheck:
        text = "uncheck " + action.control;
        break;
    case Kind::CloseBox:
        text = "close-box";
        break;
    }
    if (action.afterLine) {
        text += " after line " + std::to_string(*action.afterLine);
        if (action.inPumpOfLine)
            text += " in its pump call";
    }
    if (action.kind != Kind::CloseBox)
        text += "  # " + oneLine(action.caption);
    return text + "\n";
}

} // namespace

std::string recordingText(const RunRecord& record, SteadyTime now)
{
    std::string text =
        "# A run of Vantrel recorded with --record; vantrel-scenario replays it.\n"
        "# Times count from the start of the second in which the program started. Each action\n"
        "# is at the moment the program's loop took it, after as many lines of the event log as\n"
        "# it held then: a replay takes it there, before the next line.\n"
        "start " +
        startText(record.start) + "\n";
    text +=
        setting("computation", record.computations, "computations of " + record.computingRoutine,
                "each timed from the moment its work buffer was obtained to its release, less "
                "the handlers that its pump calls ran",
                Milliseconds(0));
    text += computationsText(record.computationLengths,
                             settingValue(record.computations, Milliseconds(0)));
    text +=
        setting("wait-pass", record.waitPasses, "pump calls made by runs waiting for a busy flag",
                "each less the handlers it ran", Milliseconds(1));

    std::optional<std::int64_t> cursor;
    SteadyTime last{0};
    auto note = record.notes.begin();
    const auto notesUntil = [&](std::optional<SteadyTime> until) {
        for (; note != record.notes.end() && (!until || note->at <= *until); ++note)
            text += "# at " + secondsText(note->at) + ", " + oneLine(note->text) + "\n";
    };
    for (const RunRecord::Action& action : record.actions) {
        notesUntil(action.at);
        if (cursor != wholeMilliseconds(action.at)) {
            cursor = wholeMilliseconds(action.at);
            text += "at " + millisecondsText(action.at) + "\n";
        }
        text += actionText(action);
        last = std::max(last, action.at);
    }
    notesUntil(std::nullopt);

    const SteadyTime ended = record.endedAt.value_or(now);
    text += "# " + (record.endedAt ? record.ending : std::string("the recording stopped")) +
            " at " + secondsText(ended) + "\n";
    text += "end " + millisecondsText(std::max(ended, last) + std::chrono::seconds(1)) + "\n";
    return text;
}
