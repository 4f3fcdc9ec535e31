// The timer test end to end on the virtual clock: each scenario scripts clicks and check
// box changes, and its whole log is compared line by line with the moment of each line.
#include "ScenarioFixture.h"
#include "StandstillFixture.h"

namespace {

using Lines = std::vector<std::string>;
using Line = ScenarioFixture::Line;

const std::string On = "Test Started ------------ Timer ON";
const std::string Off = "Test Finished ----------- Timer OFF";

const Lines Trace1 = ScenarioFixture::trace1("Timer1");
// These prefixes copy from Trace1, so they must stay below it: objects at namespace scope in one
// source file are initialised from top to bottom. This one is the log of a run still waiting for
// its flag.
const Lines Trace1Try = {Trace1[0], Trace1[1]};
// The log of a run that has taken the flag and not yet finished; Trace1[3] is the finishing line
// that completes it.
const Lines Trace1Start = {Trace1[0], Trace1[1], Trace1[2]};

// The click at 800 ms puts Timer1's ticks at 1800, 2800 and 3800 ms and Timer2's first at 3800 ms.
// Timer1's run ends at 3850 ms, and Timer2's three computations of 50 ms then end at 3900, 3950
// and 4000 ms.
TEST(TimerTest, UndisturbedTicksWriteTracesOneAndTwoOnFreshPeriods)
{
    ScenarioFixture s;
    s.run.computation = 50ms;
    s.backend.click(800ms, Form1->Button1);
    // 4500 ms falls after Timer2's run has ended at 4000 ms and before Timer1's next tick at 4800
    // ms, so the OFF line closes the log.
    s.backend.click(4500ms, Form1->Button2);
    s.stopAt(5000ms);

    Application->Run();

    // Both test timers start a fresh period at the click. At 3800 ms both fall due; Timer1
    // is taken first and Timer2's tick waits until that run has returned.
    const Lines t2Start = {"Timer2 try to use Function1...", "Timer2 start using Function1..."};
    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           ScenarioFixture::at(800ms, {On}),
                           ScenarioFixture::at(1800ms, Trace1Start),
                           ScenarioFixture::at(1850ms, {Trace1[3]}),
                           ScenarioFixture::at(2800ms, Trace1Start),
                           ScenarioFixture::at(2850ms, {Trace1[3]}),
                           ScenarioFixture::at(3800ms, Trace1Start),
                           ScenarioFixture::at(3850ms, {Trace1[3], "Timer2 Entered",
                                                        "Timer2 try to use Function2...",
                                                        "Timer2 start using Function2..."}),
                           ScenarioFixture::at(3850ms, t2Start),
                           ScenarioFixture::at(3900ms, {"Timer2 finished Function1..."}),
                           ScenarioFixture::at(3900ms, t2Start),
                           ScenarioFixture::at(3950ms, {"Timer2 finished Function1..."}),
                           ScenarioFixture::at(3950ms, t2Start),
                           ScenarioFixture::at(4000ms, {"Timer2 finished Function1...",
                                                        "Timer2 finished Function2..."}),
                           ScenarioFixture::at(4500ms, {Off}),
                       }));
}

TEST(TimerTest, TheButtonsSwitchTheTimersWithoutTouchingRunningPeriods)
{
    struct Click {
        Milliseconds at;
        // A pointer to member, because the cases are built before the loop makes a fixture; it is
        // applied to the Form1 of the current case when the click is scripted.
        TButton* TForm1::*button;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<Line> expected;
    };
    // The computation time is left at its default here, which takes no virtual time, so all four
    // lines of a Timer1 run carry the moment of its tick.
    const Case cases[] = {
        {"Timer ON while on keeps the period",
         {{0ms, &TForm1::Button1}, {1500ms, &TForm1::Button1}},
         ScenarioFixture::concat(
             {ScenarioFixture::at(0ms, {On}), ScenarioFixture::at(1000ms, Trace1),
              ScenarioFixture::at(1500ms, {On}), ScenarioFixture::at(2000ms, Trace1)})},
        {"Timer OFF stops both timers, then writes its line",
         {{0ms, &TForm1::Button1}, {2500ms, &TForm1::Button2}},
         ScenarioFixture::concat(
             {ScenarioFixture::at(0ms, {On}), ScenarioFixture::at(1000ms, Trace1),
              ScenarioFixture::at(2000ms, Trace1), ScenarioFixture::at(2500ms, {Off})})},
        {"Timer OFF while off writes only its line",
         {{500ms, &TForm1::Button2}},
         ScenarioFixture::at(500ms, {Off})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioFixture s;
        for (const Click& click : c.clicks)
            s.backend.click(click.at, Form1->*click.button);
        // In the first case a period restarted by the click at 1500 ms would tick at 2500 ms,
        // inside the run, instead of at 2000 ms. Stopping before 3000 ms keeps Timer2's first tick
        // out of the expected logs.
        s.stopAt(2900ms);
        Application->Run();
        EXPECT_EQ(s.lines, c.expected);
    }
}

TEST(TimerTest, APumpedComputationMakesSixtyFourPumpCallsTheFirstRightAfterItsStartLine)
{
    struct Case {
        const char* name;
        int uncheckAtPumpCall; // 0: never
        int expectedPumpCalls;
    };
    const Case cases[] = {
        {"checked throughout", 0, 64},
        {"unchecked during the tenth pump call", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioFixture s;
        // Set before the handler is called, so that the computation pumps from its start.
        Form1->CheckBox1->Checked = true;
        Lines events;
        // Log lines and pump calls go into one list, which makes their relative order testable.
        // The newest list box line is taken without its first nine characters, so that the rest
        // can be compared with the trace.
        const OnPeerChange lines(s.backend, [&](TControl& control, Aspect aspect) {
            if (&control == Form1->ListBox1 && aspect == Aspect::Items)
                events.emplace_back(
                    (*Form1->ListBox1->Items)[Form1->ListBox1->Items->Count() - 1].substr(9));
        });
        int pumpCalls = 0;
        const OnPoll polls(s.backend, [&] {
            events.push_back("pump");
            // The call is counted before the box is cleared, so the tenth call still appears in
            // the list and no eleventh follows.
            if (++pumpCalls == c.uncheckAtPumpCall)
                Form1->CheckBox1->Checked = false;
        });

        // The handler is called directly, without the main loop, so the polls recorded are those
        // of its own pump calls.
        Form1->Timer1Timer(Form1->Timer1);

        // The comparison is exact: a pump call before the start line or after the finishing line
        // would fail it just as a wrong count would.
        Lines expected = Trace1Start;
        expected.insert(expected.end(), static_cast<std::size_t>(c.expectedPumpCalls), "pump");
        expected.push_back(Trace1[3]);
        EXPECT_EQ(events, expected);
    }
}

// Without pump calls no handler can interrupt another, so a run finds the flag free as soon as it
// tries. The start line must then be the very next line of the log, and from the same timer.
TEST(TimerTest, WithoutPumpingEveryTryLineIsFollowedByItsStartLine)
{
    ScenarioFixture s;
    s.run.computation = 700ms; // ticks fall due during every computation
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(9000ms, Form1->Button2);
    s.stopAt(9500ms);

    Application->Run();

    int tryLines = 0;
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        if (s.lines[i].text.find(" try to use Function1...") == std::string::npos)
            continue;
        ++tryLines;
        // Stops the test before the next line is read past the end of the log, should a try line
        // come last.
        ASSERT_LT(i + 1, s.lines.size());
        // The first six characters are the timer's name. This check accepts a start line of either
        // timer; the one after it requires the same timer on both lines.
        EXPECT_EQ(s.lines[i + 1].text.substr(0, 6) + " start using Function1...",
                  s.lines[i + 1].text);
        EXPECT_EQ(s.lines[i].text.substr(0, 6), s.lines[i + 1].text.substr(0, 6));
    }
    // Guards against a log with few or no try lines, for which the loop would have checked next to
    // nothing.
    EXPECT_GE(tryLines, 9);
}

} // namespace

namespace {

// The OFF click at 3500 ms comes before Timer1's tick due at 4000 ms, so no further run joins the
// two on the stack. From 5000 ms Timer2's three computations take 384 ms, up to 5384 ms, and the
// interrupted Timer1 run adds its 128 ms, ending at 5512 ms.
TEST_F(Standstill, TheWaitingRunWritesNothingMoreWhileTheHeartbeatGoesOnUntilTimerOn)
{
    s.backend.click(3500ms, Form1->Button2);
    // Both captions are filled in by callbacks during the run, so they are declared outside and
    // captured by reference.
    AnsiString heartbeatAt3500;
    AnsiString heartbeatAt4900;
    s.backend.at(3500ms, [&] { heartbeatAt3500 = Form1->Label1->Caption; });
    s.backend.at(4900ms, [&] { heartbeatAt4900 = Form1->Label1->Caption; });
    timerOnAt(5000ms);
    s.stopAt(6500ms);

    Application->Run();

    // Timer ON: the topmost waiting run takes the flag first; the interrupted run below
    // finishes only after it, its whole computation passing at once now that it no longer
    // pumps. Timer1 ticks again a period after the click.
    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           untilTheStandstill(),
                           ScenarioFixture::at(3500ms, {Off}),
                           ScenarioFixture::at(5000ms, {On}),
                           timer2RunFrom(5000ms),
                           ScenarioFixture::at(5512ms, {Trace1[3]}),
                           ScenarioFixture::at(6000ms, Trace1Start),
                           ScenarioFixture::at(6128ms, {Trace1[3]}),
                       }));
    // The heartbeat counts up every 100 ms, and 4900 - 3500 = 1400 ms makes 14 ticks. Comparing
    // two readings leaves out how many ticks came before. A caption that is no number counts as 0.
    EXPECT_EQ(StrToIntDef(heartbeatAt4900, 0) - StrToIntDef(heartbeatAt3500, 0), 14);
}

// A lower run cannot look at its flag again until the handlers above it on the call stack have
// returned, hence last in, first out. From 6000 ms the two Timer1 runs end at 6128 and 6256 ms,
// Timer2's at 6640 ms and the lowest one at 6768 ms.
TEST_F(Standstill, EveryFurtherTickStacksAnotherWaitingRunThatFinishesBeforeThoseBelow)
{
    // Timer1's ticks at 4000 and 5000 ms land in the wait on top and each stack another run
    // waiting for Function1Busy.
    s.backend.click(5500ms, Form1->Button2);
    // Timer1 was switched off at 5500 ms, before its tick due at 6000 ms, so this click starts a
    // fresh period instead of meeting a third waiting run.
    timerOnAt(6000ms);
    // After the last run ends at 6768 ms and before the fresh period's first tick at 7000 ms.
    s.stopAt(6900ms);

    Application->Run();

    // Timer ON: the run that has waited since 5000 ms takes the flag first, then each run
    // below it in turn, down to the one that began computing at 3000 ms.
    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           untilTheStandstill(),
                           ScenarioFixture::at(4000ms, Trace1Try),
                           ScenarioFixture::at(5000ms, Trace1Try),
                           ScenarioFixture::at(5500ms, {Off}),
                           ScenarioFixture::at(6000ms, {On}),
                           ScenarioFixture::at(6000ms, {Trace1[2]}),
                           ScenarioFixture::at(6128ms, {Trace1[3], Trace1[2]}),
                           ScenarioFixture::at(6256ms, {Trace1[3]}),
                           timer2RunFrom(6256ms),
                           ScenarioFixture::at(6768ms, {Trace1[3]}),
                       }));
}

} // namespace

namespace {

// The run at 1000 ms takes the flag and then fails to get its buffer, so the flag stays taken and
// the run at 2000 ms waits. Timer ON at 4000 ms frees it, but the waiting run sees that only when
// its 10 ms sleep is over, at 4010 ms.
TEST(TimerTest, AFailedAllocationLeavesTheFlagTakenAndCheckBox2SleepsTenMillisecondsPerWait)
{
    ScenarioFixture s;
    // With no memory to give, the first computation's buffer is refused.
    s.run.memory = 0;
    s.backend.toggle(0ms, Form1->CheckBox2, true);
    s.backend.click(0ms, Form1->Button1);
    // Before 3000 ms, when both timers would tick and stack more runs on the waiting one.
    s.backend.click(2100ms, Form1->Button2);
    std::vector<Milliseconds> pollTimes;
    // Both bounds are exclusive and lie well inside the wait, away from the clicks at 2100 and
    // 4000 ms.
    const OnPoll polls(s.backend, [&] {
        if (s.now() > 2500ms && s.now() < 3500ms)
            pollTimes.push_back(s.now());
    });
    // Lifted before Timer ON, as the waiting run would otherwise fail in its turn once it has the
    // flag.
    s.backend.at(3900ms, [&] { s.run.memory.reset(); });
    s.backend.click(4000ms, Form1->Button1);
    s.stopAt(5100ms);

    Application->Run();

    // The failed run's start line stands alone; the next run waits until Timer ON, then
    // resumes after its wait loop's sleep.
    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           ScenarioFixture::at(0ms, {On}),
                           ScenarioFixture::at(1000ms, Trace1Start),
                           ScenarioFixture::at(2000ms, Trace1Try),
                           ScenarioFixture::at(2100ms, {Off}),
                           ScenarioFixture::at(4000ms, {On}),
                           ScenarioFixture::at(4010ms, {Trace1[2], Trace1[3]}),
                           ScenarioFixture::at(5000ms, Trace1),
                       }));
    // One box, for the failed run; the run that waited ends normally and adds none.
    EXPECT_EQ(s.backend.errorBoxes,
              (std::vector<HeadlessBackend::ErrorBox>{
                  {"Vantrel Problem", TApplication::ExternalExceptionMessage}}));
    // Waiting, time passes only by the 10 ms sleeps: a pump call at every 10 ms step.
    ASSERT_FALSE(pollTimes.empty());
    // The sleeps step from 2000 ms in tens, so the first and last polls within the exclusive
    // bounds fall at 2510 and 3490 ms.
    EXPECT_EQ(pollTimes.front(), 2510ms);
    EXPECT_EQ(pollTimes.back(), 3490ms);
    for (std::size_t i = 1; i < pollTimes.size(); ++i) {
        const Milliseconds step = pollTimes[i] - pollTimes[i - 1];
        // A step of 0 ms is a further poll at the same moment, which is allowed; any other step
        // would mean that time passed by something else than the sleep.
        EXPECT_TRUE(step == 0ms || step == 10ms) << "at " << pollTimes[i].count() << " ms";
    }
}

// Timer2's run at 3000 ms fails while it holds both flags. Its next run, at 6000 ms, then waits
// for Function2's flag, and Timer1's run at 7500 ms, dispatched within that wait, for Function1's.
// After Timer ON the upper run resumes at 8010 ms, and the lower one sleeps once more and resumes
// at 8020 ms.
TEST(TimerTest, AFailedAllocationInsideFunction2LeavesBothFlagsTaken)
{
    ScenarioFixture s;
    s.run.memory = 0;
    Form1->CheckBox2->Checked = true;
    Form1->Timer2->Enabled = true;
    // Timer1 starts late so that Timer2's run is the first to meet the missing memory; its own
    // first tick comes a period later, at 7500 ms.
    s.backend.at(6500ms, [] { Form1->Timer1->Enabled = true; });
    s.backend.at(7900ms, [&] { s.run.memory.reset(); });
    s.backend.click(8000ms, Form1->Button1);
    s.stopAt(8100ms);

    Application->Run();

    // The failed run writes the first two of these lines; the run that succeeds writes all three,
    // once for each of its three computations.
    const Lines function1 = {"Timer2 try to use Function1...", "Timer2 start using Function1...",
                             "Timer2 finished Function1..."};
    EXPECT_EQ(s.lines,
              ScenarioFixture::concat({
                  ScenarioFixture::at(3000ms, {"Timer2 Entered", "Timer2 try to use Function2...",
                                               "Timer2 start using Function2...", function1[0],
                                               function1[1]}),
                  ScenarioFixture::at(6000ms, {"Timer2 Entered", "Timer2 try to use Function2..."}),
                  ScenarioFixture::at(7500ms, Trace1Try),
                  ScenarioFixture::at(8000ms, {On}),
                  ScenarioFixture::at(8010ms, {Trace1[2], Trace1[3]}),
                  ScenarioFixture::at(8020ms, {"Timer2 start using Function2..."}),
                  ScenarioFixture::at(8020ms, function1),
                  ScenarioFixture::at(8020ms, function1),
                  ScenarioFixture::at(8020ms, function1),
                  ScenarioFixture::at(8020ms, {"Timer2 finished Function2..."}),
              }));
    EXPECT_EQ(s.backend.errorBoxes.size(), 1u);
}

TEST(TimerTest, ASenderThatIsNoTimerWritesNoRunLinesButTheWorkIsDone)
{
    struct Case {
        const char* name;
        // A function rather than a pointer, since the objects of Form1 must be looked up after the
        // fixture of the current case exists.
        TObject* (*sender)();
    };
    const Case cases[] = {
        {"a button", [] { return static_cast<TObject*>(Form1->Button1); }},
        {"the form", [] { return static_cast<TObject*>(Form1); }},
        {"no sender", [] { return static_cast<TObject*>(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioFixture s;
        int computations = 0;
        // Each computation takes one large buffer, so counting buffers shows the work done even
        // though no run line is logged.
        const OnBuffers counter(nullptr, [&](const LargeBuffer&) { ++computations; });

        Form1->Timer1Timer(c.sender());
        Form1->Timer2Timer(c.sender());

        EXPECT_EQ(s.lines, ScenarioFixture::at(0ms, {"Timer1 Entered", "Timer2 Entered"}));
        // One computation in Timer1's handler and three in Timer2's.
        EXPECT_EQ(computations, 4);
    }
}

} // namespace
