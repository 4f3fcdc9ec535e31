#include "ScenarioParser.h"

#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "text/Utf8.h"

namespace {

struct Word {
    std::string text;
    bool quoted;
};

// `text` as an error message may show it: control characters and bytes that are not UTF-8
// escaped as \xNN; nothing when it needs none.
std::optional<std::string> escaped(const std::string& text)
{
    std::string shown;
    bool changed = false;
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = utf8SequenceAt(text, at, codePoint);
        const auto lead = static_cast<unsigned char>(text[at]);
        if (length == 0 || codePoint < 0x20 || codePoint == 0x7F) {
            constexpr const char* Hex = "0123456789abcdef";
            shown += {'\\', 'x', Hex[lead >> 4], Hex[lead & 0xF]};
            changed = true;
            ++at;
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    if (!changed)
        return std::nullopt;
    return shown;
}

class Line {
public:
    // The most durations one `computations` line takes.
    static constexpr std::size_t MostDurations = 16;

    Line(int number, const std::string& text) : number_(number) { split(text); }

    bool empty() const { return words_.empty(); }
    const std::string& keyword() const { return words_.front().text; }
    // The words, the keyword included; overflows() when there were more than MostWords.
    std::size_t size() const { return words_.size(); }
    bool overflows() const { return overflows_; }

    [[noreturn]] void fail(const std::string& message) const
    {
        throw ScenarioError(number_, message);
    }

    // The word after the keyword at `index` (1-based), which must be there.
    const Word& argument(std::size_t index, const char* expected) const
    {
        if (index >= words_.size())
            fail(keyword() + " needs " + expected);
        return words_[index];
    }
    void expectArguments(std::size_t count, const char* usage) const
    {
        if (words_.size() != count + 1 || overflows_)
            fail("expected \"" + std::string(usage) + "\"");
    }
    // Whether the word at `index` is there and is `text`, unquoted.
    bool wordIs(std::size_t index, const char* text) const
    {
        return index < words_.size() && !words_[index].quoted && words_[index].text == text;
    }

private:
    static constexpr std::size_t MostWords = 1 + MostDurations;

    // Splits no more words than the longest statement has (a full `computations` line) and
    // notes whether more follow, so that a line too long for any statement is an error
    // without holding all of its words.
    void split(const std::string& text)
    {
        std::size_t at = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++at;
            } else if (c == '#') {
                break;
            } else if (words_.size() == MostWords) {
                overflows_ = true;
                break;
            } else if (c == '"') {
                const std::size_t close = text.find('"', at + 1);
                if (close == std::string::npos)
                    fail("a quoted text has no closing \"");
                add({text.substr(at + 1, close - at - 1), true});
                at = close + 1;
            } else {
                std::size_t stop = at;
                while (stop < text.size() && text[stop] != ' ' && text[stop] != '\t' &&
                       text[stop] != '\r' && text[stop] != '#' && text[stop] != '"')
                    ++stop;
                add({text.substr(at, stop - at), false});
                at = stop;
            }
        }
    }

    void add(Word word)
    {
        if (const std::optional<std::string> shown = escaped(word.text))
            fail("\"" + *shown + "\" holds a byte that is not text");
        words_.push_back(std::move(word));
    }

    int number_;
    std::vector<Word> words_;
    bool overflows_ = false;
};

// A whole number that fills `text` exactly, or nothing.
std::optional<std::uint64_t> wholeNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A number directly followed by one of `units`; the value in the smallest unit.
std::optional<std::uint64_t>
withUnit(const std::string& text, const std::vector<std::pair<const char*, std::uint64_t>>& units)
{
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const std::optional<std::uint64_t> number =
        wholeNumber(std::string_view(text).substr(0, digits));
    if (!number)
        return std::nullopt;
    const std::string unit = text.substr(digits);
    for (const auto& [name, factor] : units) {
        if (unit == name) {
            if (*number > UINT64_MAX / factor)
                return std::nullopt;
            return *number * factor;
        }
    }
    return std::nullopt;
}

Milliseconds duration(const Line& line, const Word& word)
{
    // Up to a year: far beyond any replay, and safe from overflow in nanoseconds.
    constexpr std::uint64_t Year = 365ull * 24 * 3'600'000;
    const auto value =
        withUnit(word.text, {{"ms", 1}, {"s", 1000}, {"min", 60'000}, {"h", 3'600'000}});
    if (!value || word.quoted || *value > Year)
        line.fail("expected a duration such as 250ms, 3s, 2min or 1h (at most a year), found \"" +
                  word.text + "\"");
    return Milliseconds(static_cast<std::int64_t>(*value));
}

std::uint64_t size(const Line& line, const Word& word)
{
    const auto value = withUnit(
        word.text, {{"B", 1}, {"KiB", 1ull << 10}, {"MiB", 1ull << 20}, {"GiB", 1ull << 30}});
    if (!value || word.quoted)
        line.fail("expected a size such as 300MiB or 2GiB, or \"unlimited\", found \"" + word.text +
                  "\"");
    return *value;
}

// "YYYY-MM-DD" and "HH:NN:SS" as local wall time.
LocalTime wallClock(const Line& line, const Word& date, const Word& time)
{
    using namespace std::chrono;
    const auto field = [](const std::string& text, std::size_t at, std::size_t length) {
        return wholeNumber(std::string_view(text).substr(at, length));
    };
    const bool shaped = date.text.size() == 10 && date.text[4] == '-' && date.text[7] == '-' &&
                        time.text.size() == 8 && time.text[2] == ':' && time.text[5] == ':';
    const auto y = shaped ? field(date.text, 0, 4) : std::nullopt;
    const auto mo = shaped ? field(date.text, 5, 2) : std::nullopt;
    const auto d = shaped ? field(date.text, 8, 2) : std::nullopt;
    const auto h = shaped ? field(time.text, 0, 2) : std::nullopt;
    const auto mi = shaped ? field(time.text, 3, 2) : std::nullopt;
    const auto s = shaped ? field(time.text, 6, 2) : std::nullopt;
    const year_month_day day{year(static_cast<int>(y.value_or(0))),
                             month(static_cast<unsigned>(mo.value_or(0))),
                             std::chrono::day(static_cast<unsigned>(d.value_or(0)))};
    if (!y || !mo || !d || !h || !mi || !s || *y < 1970 || !day.ok() || *h > 23 || *mi > 59 ||
        *s > 59)
        line.fail("expected a start such as \"start 2026-12-15 09:00:00\"");
    const auto moment = sys_days(day) + hours(*h) + minutes(*mi) + seconds(*s);
    return LocalTime{duration_cast<milliseconds>(moment.time_since_epoch()).count()};
}

// The words of an action from `from` on: none, "after line N", or "after line N in its pump
// call"; anything else is an error that shows `usage`.
std::optional<Scenario::Anchor> anchor(const Line& line, std::size_t from, const std::string& usage)
{
    if (line.size() == from && !line.overflows())
        return std::nullopt;
    const bool inPump = line.size() == from + 7;
    if ((line.size() != from + 3 && !inPump) || line.overflows() || !line.wordIs(from, "after") ||
        !line.wordIs(from + 1, "line") ||
        (inPump && (!line.wordIs(from + 3, "in") || !line.wordIs(from + 4, "its") ||
                    !line.wordIs(from + 5, "pump") || !line.wordIs(from + 6, "call"))))
        line.fail("expected \"" + usage + "\"");
    const Word& number = line.argument(from + 2, "");
    const std::optional<std::uint64_t> value = wholeNumber(number.text);
    if (!value || number.quoted)
        line.fail("expected a line number such as 14 after \"after line\", found \"" + number.text +
                  "\"");
    return Scenario::Anchor{static_cast<std::size_t>(*value), inPump};
}

} // namespace

Scenario parseScenario(const std::string& text)
{
    Scenario scenario;
    Milliseconds cursor{0};
    std::map<std::string, int> settingLines; // each setting once
    int endLine = 0;
    int number = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t stop = text.find('\n', from);
        if (stop == std::string::npos)
            stop = text.size();
        ++number;
        const Line line(number, text.substr(from, stop - from));
        from = stop + 1;
        if (line.empty())
            continue;
        const std::string& keyword = line.keyword();

        const auto setting = [&] {
            const auto [earlier, fresh] = settingLines.emplace(keyword, number);
            if (!fresh)
                line.fail(keyword + " is already set on line " + std::to_string(earlier->second));
        };
        const auto action = [&](Scenario::Action::Kind kind, std::string control,
                                std::optional<Scenario::Anchor> where) {
            scenario.actions.push_back({kind, std::move(control), cursor, number, where});
        };
        // An action on a control: its name or caption, then perhaps where it was taken.
        const auto controlAction = [&](Scenario::Action::Kind kind, const std::string& usage) {
            if (line.size() < 2)
                line.fail("expected \"" + usage + "\"");
            action(kind, line.argument(1, "").text, anchor(line, 2, usage));
        };

        if (keyword == "start") {
            line.expectArguments(2, "start YYYY-MM-DD HH:NN:SS");
            setting();
            scenario.start = wallClock(line, line.argument(1, ""), line.argument(2, ""));
        } else if (keyword == "computation") {
            line.expectArguments(1, "computation DURATION");
            setting();
            scenario.computation = duration(line, line.argument(1, ""));
        } else if (keyword == "wait-pass") {
            line.expectArguments(1, "wait-pass DURATION");
            setting();
            scenario.waitPass = duration(line, line.argument(1, ""));
            if (scenario.waitPass <= Milliseconds(0))
                line.fail("a wait pass must take at least 1ms, or a waiting run would stop the "
                          "clock");
        } else if (keyword == "memory") {
            line.expectArguments(1, "memory SIZE");
            setting();
            const Word& word = line.argument(1, "");
            if (word.text == "unlimited" && !word.quoted)
                scenario.memory.reset();
            else
                scenario.memory = size(line, word);
        } else if (keyword == "log-directory") {
            line.expectArguments(1, "log-directory DIRECTORY");
            setting();
            scenario.logDirectory = line.argument(1, "").text;
            scenario.logDirectoryLine = number;
            if (scenario.logDirectory.empty())
                line.fail("expected a directory, found an empty text");
        } else if (keyword == "end") {
            line.expectArguments(1, "end TIME");
            setting();
            scenario.end = duration(line, line.argument(1, ""));
            if (scenario.end <= Milliseconds(0))
                line.fail("the end must come after the start");
            endLine = number;
        } else if (keyword == "at") {
            line.expectArguments(1, "at TIME");
            const Milliseconds moment = duration(line, line.argument(1, ""));
            if (moment < cursor)
                line.fail("at " + line.argument(1, "").text +
                          " goes back in time; the script is at " + std::to_string(cursor.count()) +
                          "ms");
            cursor = moment;
        } else if (keyword == "wait") {
            line.expectArguments(1, "wait DURATION");
            cursor += duration(line, line.argument(1, ""));
        } else if (keyword == "click") {
            controlAction(Scenario::Action::Kind::Click,
                          "click BUTTON [after line N [in its pump call]] (BUTTON: a name such as "
                          "Button1, or a caption in quotes)");
        } else if (keyword == "check" || keyword == "uncheck") {
            controlAction(keyword == "check" ? Scenario::Action::Kind::Check
                                             : Scenario::Action::Kind::Uncheck,
                          keyword +
                              " CHECKBOX [after line N [in its pump call]] (CHECKBOX: a name such "
                              "as CheckBox1, or a caption in quotes)");
        } else if (keyword == "close-box") {
            action(Scenario::Action::Kind::CloseBox, "",
                   anchor(line, 1, "close-box [after line N [in its pump call]]"));
        } else if (keyword == "computations") {
            if (line.size() < 2)
                line.fail("computations needs at least one duration");
            if (line.overflows())
                line.fail("at most " + std::to_string(Line::MostDurations) +
                          " durations a line; go on in another computations line");
            for (std::size_t index = 1; index < line.size(); ++index)
                scenario.computations.push_back(duration(line, line.argument(index, "")));
        } else {
            line.fail("unknown word \"" + keyword +
                      "\"; expected start, computation, computations, wait-pass, memory, "
                      "log-directory, end, at, wait, click, check, uncheck or close-box");
        }
    }
    // The log's stamps and SaveLog's file names hold four-digit years, and a replay runs no
    // later than its end.
    constexpr auto YearTenThousand = std::chrono::sys_days(std::chrono::year(10000) / 1 / 1);
    constexpr std::int64_t YearTenThousandBegins =
        std::chrono::duration_cast<Milliseconds>(YearTenThousand.time_since_epoch()).count();
    if (scenario.start.milliseconds + scenario.end.count() >= YearTenThousandBegins) {
        const auto start = settingLines.find("start");
        throw ScenarioError(start != settingLines.end() ? start->second : endLine,
                            "the replay would run past the year 9999 before its end at " +
                                std::to_string(scenario.end.count()) + "ms");
    }
    for (const Scenario::Action& action : scenario.actions) {
        if (action.at >= scenario.end)
            throw ScenarioError(
                action.line,
                "this comes at " + std::to_string(action.at.count()) +
                    "ms, not before the end at " + std::to_string(scenario.end.count()) + "ms" +
                    (endLine ? " (line " + std::to_string(endLine) + ")" : " (the default end)"));
    }
    return scenario;
}
