// A recorded run written as a scenario: what the scenario parser reads back from it is the
// recording, to the millisecond, each action with its place in the log, the medians as
// settings, each computation's own length, and an end after the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "record/RecordingText.h"
#include "scenario/ScenarioParser.h"

namespace {

using namespace std::chrono_literals;
using Kind = RunRecord::Action::Kind;

constexpr LocalTime MarchFirst{1'803'945'570'000}; // 2027-03-01 23:59:30

TEST(RecordingText, ReadsBackAsTheRecordedActionsEachAtTheMillisecondItWasTakenInAndItsLine)
{
    RunRecord record;
    record.start = MarchFirst;
    record.actions = {
        {Kind::Check, "CheckBox1", "Using Application->ProcessMessage() in for loop", 437ms, 0},
        {Kind::Click, "Button1", "Timer ON", 1234ms + 1us, 0},
        // The same millisecond as above, after the line "Timer ON" wrote.
        {Kind::Click, "Button5", "SaveLog", 1234999us, 1},
        {Kind::Uncheck, "CheckBox1", "a caption\non two lines", 2s, 14, true},
        {Kind::Click, "Button2", "Timer OFF", 2s + 1ms, std::nullopt},
        {Kind::CloseBox, "", "", 3601s, 30, true},
    };
    record.endedAt = 3601s + 300ms;

    const Scenario scenario = parseScenario(recordingText(record, 4000s));
    EXPECT_EQ(scenario.start.milliseconds, MarchFirst.milliseconds);
    using Anchor = Scenario::Anchor;
    const struct {
        Scenario::Action::Kind kind;
        const char* control;
        Milliseconds at;
        std::optional<Anchor> anchor;
    } expected[] = {
        {Scenario::Action::Kind::Check, "CheckBox1", 437ms, Anchor{0}},
        {Scenario::Action::Kind::Click, "Button1", 1234ms, Anchor{0}},
        {Scenario::Action::Kind::Click, "Button5", 1234ms, Anchor{1}},
        {Scenario::Action::Kind::Uncheck, "CheckBox1", 2000ms, Anchor{14, true}},
        {Scenario::Action::Kind::Click, "Button2", 2001ms, std::nullopt},
        {Scenario::Action::Kind::CloseBox, "", 3'601'000ms, Anchor{30, true}},
    };
    ASSERT_EQ(scenario.actions.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scenario.actions[i].kind, expected[i].kind);
        EXPECT_EQ(scenario.actions[i].control, expected[i].control);
        EXPECT_EQ(scenario.actions[i].at, expected[i].at);
        EXPECT_EQ(scenario.actions[i].anchor, expected[i].anchor);
    }
    // A second after the run ended, so that a replay ends with the program.
    EXPECT_EQ(scenario.end, 3'602'300ms);
}

TEST(RecordingText, EndsASecondAfterTheRecordingStoppedWhenTheRunHadNotEnded)
{
    RunRecord record;
    record.actions = {{Kind::Click, "Button1", "Timer ON", 5s, 0}};
    const std::string text = recordingText(record, 7500ms);
    EXPECT_EQ(parseScenario(text).end, 8500ms);
    EXPECT_NE(text.find("# the recording stopped at 7.500 s\n"), std::string::npos) << text;
}

TEST(RecordingText, SetsTheMediansRoundedToTheMillisecondOrLeavesTheDefault)
{
    struct Case {
        const char* name;
        std::vector<SteadyTime> computations;
        std::vector<SteadyTime> waitPasses;
        Milliseconds computation; // as read back
        Milliseconds waitPass;
    };
    const Case cases[] = {
        {"none measured: the defaults",
         {},
         {},
         Scenario::DefaultComputation,
         Scenario::DefaultWaitPass},
        {"rounded to the nearest millisecond",
         {80400us, 470ms, 79600us},
         {2600us, 2400us, 2700us},
         80ms,
         3ms},
        {"a wait pass below the least a scenario takes is that least",
         {120ms},
         {2us, 3us, 2us},
         120ms,
         1ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord record;
        for (const SteadyTime value : c.computations)
            record.computations.add(value);
        for (const SteadyTime value : c.waitPasses)
            record.waitPasses.add(value);
        const std::string text = recordingText(record, 1s);
        const Scenario scenario = parseScenario(text);
        EXPECT_EQ(scenario.computation, c.computation) << text;
        EXPECT_EQ(scenario.waitPass, c.waitPass) << text;
    }
}

TEST(RecordingText, ListsEachComputationsOwnLengthWithItsPaceOrTheMedianForOneThatHadNotEnded)
{
    using Length = RunRecord::ComputationLength;
    const auto ended = [](SteadyTime length) { return Length{length, true}; };
    const Length unknown{};
    const auto paced = [](SteadyTime length) { return Length{length, false}; };
    struct Case {
        const char* name;
        std::vector<Length> lengths;
        Milliseconds computation; // as read back
        std::vector<Milliseconds> computations;
    };
    const std::vector<Length> eleven(11, ended(150ms));
    const Case cases[] = {
        {"none began: no list", {}, Scenario::DefaultComputation, {}},
        {"none ended, at no known pace: no list, every one takes the default",
         {unknown},
         Scenario::DefaultComputation,
         {}},
        {"each rounded to the nearest millisecond, in order",
         {ended(212400us), ended(197600us), ended(1300ms)},
         212ms,
         {212ms, 198ms, 1300ms}},
        {"more than a line holds", eleven, 150ms, std::vector<Milliseconds>(11, 150ms)},
        {"one that had not ended, at no known pace, before and after ones that had, takes the "
         "median",
         {ended(100ms), unknown, ended(300ms), ended(400ms), unknown},
         300ms,
         {100ms, 300ms, 300ms, 400ms, 300ms}},
        {"one that had not ended takes the length its pace gives, rounded up",
         {ended(100ms), paced(1000100us)},
         100ms,
         {100ms, 1001ms}},
        {"with none ended, the list stops before the first at no known pace",
         {paced(2400ms), unknown, paced(900ms)},
         Scenario::DefaultComputation,
         {2400ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord record;
        record.computationLengths = c.lengths;
        for (const Length& length : c.lengths)
            if (length.ended)
                record.computations.add(*length.length);
        const std::string text = recordingText(record, 1s);
        const Scenario scenario = parseScenario(text);
        EXPECT_EQ(scenario.computation, c.computation) << text;
        EXPECT_EQ(scenario.computations, c.computations) << text;
    }
}

} // namespace
