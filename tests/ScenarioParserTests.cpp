// The scenario format: what a well-formed scenario yields, a recorded one's statements
// included, and that every malformed line is reported with its number instead of being
// skipped.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "scenario/ScenarioParser.h"

namespace {

using namespace std::chrono_literals;

// Feeds scripts written as string literals to parseScenario and checks the Scenario it returns or
// the ScenarioError it throws. Settings land in fields of the scenario, while actions become a
// list in script order, each with a time, a line number and, where given, an anchor in the log.
// The time comes from a running clock that `wait` moves on and `at` sets. Blank and comment lines
// count in the line numbers, so adding a line to a script shifts the numbers expected below it.
TEST(ScenarioParser, ReadsSettingsAndTimesActionsByTheScriptsClock)
{
    // The clock starts at 0, so the check and the click both fall at 0 ms. `wait 1500ms` puts the
    // uncheck at 1500 ms, and `at 1min` sets the close-box to 60,000 ms, counted from the start
    // and not from the action before it.
    const Scenario scenario = parseScenario("# a comment line\n"
                                            "start 2027-03-01 23:59:30\n"
                                            "computation 2s   # trailing comment\n"
                                            "wait-pass 5ms\n"
                                            "memory 300MiB\n"
                                            "log-directory \"/tmp/some logs\"\n"
                                            "\n"
                                            "check CheckBox1\n"
                                            "click \"Timer ON\"\n"
                                            "wait 1500ms\n"
                                            "uncheck \"CheckBox1\"\n"
                                            "at 1min\n"
                                            "close-box\n"
                                            "end 1h\n");
    // Milliseconds since 1970 with no time zone applied: 20,878 days and 86,370 seconds.
    EXPECT_EQ(scenario.start.milliseconds, 1'803'945'570'000); // 2027-03-01 23:59:30
    EXPECT_EQ(scenario.computation, 2000ms);
    EXPECT_EQ(scenario.waitPass, 5ms);
    // MiB is binary: 300 * 1,048,576 = 314,572,800 bytes.
    EXPECT_EQ(scenario.memory, 300ull << 20);
    EXPECT_EQ(scenario.logDirectory, "/tmp/some logs");
    EXPECT_EQ(scenario.end, 3'600'000ms);
    using Kind = Scenario::Action::Kind;
    // Has to stop the test on a mismatch, because the loop below indexes `expected` by the number
    // of actions.
    ASSERT_EQ(scenario.actions.size(), 4u);
    // Control names are expected without their quotes, so `CheckBox1` and `"CheckBox1"` give the
    // same name. A close-box has no control and leaves it empty.
    const struct {
        Kind kind;
        const char* control;
        Milliseconds at;
        int line;
    } expected[] = {{Kind::Check, "CheckBox1", 0ms, 8},
                    {Kind::Click, "Timer ON", 0ms, 9},
                    {Kind::Uncheck, "CheckBox1", 1500ms, 11},
                    {Kind::CloseBox, "", 60'000ms, 13}};
    for (std::size_t i = 0; i < scenario.actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scenario.actions[i].kind, expected[i].kind);
        EXPECT_EQ(scenario.actions[i].control, expected[i].control);
        EXPECT_EQ(scenario.actions[i].at, expected[i].at);
        EXPECT_EQ(scenario.actions[i].line, expected[i].line);
    }
}

TEST(ScenarioParser, ReadsEachComputationsLengthAndWhereInTheLogAnActionWasTaken)
{
    // `computation` and `computations` fill separate fields. A repeated `computations` line adds
    // to the list, whereas a repeated `computation` is an error, as the malformed cases show.
    const Scenario scenario = parseScenario("computation 200ms\n"
                                            "computations 212ms 198ms\n"
                                            "computations 1s  # appended\n"
                                            "at 700ms\n"
                                            "check CheckBox1 after line 0\n"
                                            "click \"Timer ON\" after line 0  # Timer ON\n"
                                            "at 3360ms\n"
                                            "uncheck CheckBox1 after line 14 in its pump call\n"
                                            "click Button2\n"
                                            "close-box after line 27\n");
    EXPECT_EQ(scenario.computation, 200ms);
    EXPECT_EQ(scenario.computations, (std::vector<Milliseconds>{212ms, 198ms, 1000ms}));
    using Anchor = Scenario::Anchor;
    const std::optional<Anchor> expected[] = {Anchor{0}, Anchor{0}, Anchor{14, true}, std::nullopt,
                                              Anchor{27}};
    ASSERT_EQ(scenario.actions.size(), std::size(expected));
    for (std::size_t i = 0; i < scenario.actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scenario.actions[i].anchor, expected[i]);
    }
    // The quoted name is kept whole, and the "# Timer ON" after the anchor is dropped as a
    // comment.
    EXPECT_EQ(scenario.actions[1].control, "Timer ON");
    // An anchored action still carries the script clock's time, here from `at 3360ms`.
    EXPECT_EQ(scenario.actions[2].at, 3360ms);
}

TEST(ScenarioParser, AnEmptyScenarioTakesTheDocumentedDefaults)
{
    // Empty text is a valid scenario: it raises no error and leaves the defaults in place.
    const Scenario scenario = parseScenario("");
    EXPECT_EQ(scenario.start.milliseconds, Scenario::DefaultStart.milliseconds);
    EXPECT_EQ(scenario.computation, 200ms);
    EXPECT_EQ(scenario.waitPass, 1ms);
    // No memory setting is kept as an absent value, not as a bound of zero.
    EXPECT_FALSE(scenario.memory.has_value());
    // The malformed case that clicks after `wait 2min` relies on this default: 120 s lies past 60
    // s.
    EXPECT_EQ(scenario.end, 60s);
    EXPECT_TRUE(scenario.actions.empty());
    EXPECT_TRUE(scenario.computations.empty());
}

TEST(ScenarioParser, EveryMalformedLineIsNamedWithWhatWasExpected)
{
    // Several rows sit right at a limit. Seventeen durations exceed the 16 allowed on a line. A
    // click at 10 s is refused with an end at 10 s, so an action must come strictly before the
    // end. A start at 9999-12-31 23:59:00 plus the default 60 s reaches midnight exactly, which
    // already counts as past the year 9999.
    const struct {
        const char* text;
        int line;
        const char* message; // a part of it
    } cases[] = {
        {"click \"Timer ON\"\nwiat 2s\n", 2, "unknown word \"wiat\""},
        {"click\n", 1, "expected \"click BUTTON"},
        {"click Button1 Button2\n", 1, "expected \"click BUTTON"},
        {"close-box now\n", 1, "expected \"close-box [after line N"},
        {"wait 2\n", 1, "expected a duration such as 250ms"},
        {"wait 2 s\n", 1, "expected \"wait DURATION\""},
        {"wait -5s\n", 1, "expected a duration"},
        {"wait 1.5s\n", 1, "expected a duration"},
        {"wait 99999999999999999999ms\n", 1, "expected a duration"},
        {"wait 366000h\n", 1, "at most a year"},
        {"at 5s\nat 4s\n", 2, "goes back in time"},
        {"start 2026-13-01 09:00:00\n", 1, "expected a start such as"},
        {"start 2026-02-30 09:00:00\n", 1, "expected a start such as"},
        {"start 2026-12-15 24:00:00\n", 1, "expected a start such as"},
        {"start 2026-12-15\n", 1, "expected \"start YYYY-MM-DD HH:NN:SS\""},
        {"computation 1s\n\ncomputation 2s\n", 3, "already set on line 1"},
        {"wait-pass 0ms\n", 1, "at least 1ms"},
        {"memory lots\n", 1, "expected a size such as 300MiB"},
        {"memory 2TB\n", 1, "expected a size"},
        {"log-directory \"\"\n", 1, "expected a directory"},
        {"end 0s\n", 1, "after the start"},
        {"click \"Timer ON\n", 1, "no closing \""},
        {"wait 10s\nclick Button2\nend 10s\n", 2, "not before the end at 10000ms (line 3)"},
        {"wait 2min\nclick Button2\n", 2, "(the default end)"},
        {"start 2026-12-15 09:00:00 and more\n", 1, "expected \"start YYYY-MM-DD HH:NN:SS\""},
        {"click a b c d e f g\n", 1, "expected \"click BUTTON"},
        {"click \"\xed\xa0\x80\"\n", 1, "\"\\xed\\xa0\\x80\" holds a byte that is not text"},
        {"check \"Caf\xc3\xa9\" \x7f\n", 1, "\"\\x7f\" holds a byte that is not text"},
        {"end 10s\nstart 9999-12-31 23:59:51\n", 2, "past the year 9999"},
        {"start 9999-12-31 23:59:00\n", 1, "past the year 9999 before its end at 60000ms"},
        {"computations\n", 1, "computations needs at least one duration"},
        {"computations 2s 3\n", 1, "expected a duration such as 250ms, 3s, 2min or 1h"},
        {"computations 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms 1ms\n", 1,
         "at most 16 durations a line; go on in another computations line"},
        {"click Button1 after\n", 1, "expected \"click BUTTON [after line N [in its pump call]]"},
        {"click Button1 after line\n", 1, "expected \"click BUTTON [after line N"},
        {"click Button1 after line x\n", 1, "expected a line number such as 14"},
        {"click Button1 after line -1\n", 1, "expected a line number such as 14"},
        {"click Button1 after line \"3\"\n", 1, "expected a line number such as 14"},
        {"click Button1 before line 3\n", 1, "expected \"click BUTTON [after line N"},
        {"click Button1 \"after\" line 3\n", 1, "expected \"click BUTTON [after line N"},
        {"click Button1 after line 3 in its pump\n", 1, "expected \"click BUTTON [after line N"},
        {"check CheckBox1 after lines 3\n", 1, "expected \"check CHECKBOX [after line N"},
        {"uncheck CheckBox1 after line 3 on its pump call\n", 1, "expected \"uncheck CHECKBOX"},
        {"close-box after line 2 in its pump call now\n", 1,
         "expected \"close-box [after line N [in its pump call]]\""},
        {"close-box line 2\n", 1, "expected \"close-box [after line N"},
    };
    // Each script is parsed by itself, so a setting from one row cannot cause "already set" in
    // another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseScenario(c.text);
            // Reached only if parseScenario returned, which means it accepted a malformed script.
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError& error) {
            EXPECT_EQ(error.line, c.line);
            // Looks for the fragment anywhere in the message, so a row pins down just the part
            // that matters to it. On a mismatch the whole message is printed.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
