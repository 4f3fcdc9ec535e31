// The heartbeat counter and the two closing commands, including termination requests made
// while handlers are still on the stack.
#include <climits>

#include "ScenarioFixture.h"

namespace {

using Lines = std::vector<std::string>;

const std::string On = "Test Started ------------ Timer ON";
const std::string Off = "Test Finished ----------- Timer OFF";
const Lines Trace1 = Scenario::trace1("Timer1");

TEST(Heartbeat, EachTickAdvancesTheCaptionByOneWrappingAtTheIntegerRange)
{
    struct Case {
        const char* caption;
        Lines next; // after one tick, then after another
    };
    const Case cases[] = {
        {"Label1", {"1", "2"}},
        {"2147483646", {"2147483647", "-2147483648"}},
        {"2147483647", {"-2147483648", "-2147483647"}},
        {"-1", {"0", "1"}},
        {"not a number", {"1", "2"}},
        {"", {"1", "2"}},
    };
    Scenario s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Form1->Label1->Caption = c.caption;
        Lines seen;
        for (int tick = 0; tick < 2; ++tick) {
            Form1->Timer3Timer(Form1->Timer3);
            seen.push_back(Form1->Label1->Caption);
        }
        EXPECT_EQ(seen, c.next);
    }
    EXPECT_TRUE(s.lines.empty()); // the heartbeat writes nothing to the log
}

TEST(Heartbeat, CountsDispatchedTicksOnlyStandingStillWhileAComputationDoesNotPump)
{
    Scenario s;
    s.computeTime = 1000ms;
    s.backend.at(450ms, [] { EXPECT_EQ(Form1->Label1->Caption.get(), "4"); });
    s.backend.click(500ms, Form1->Button1);
    s.backend.click(1600ms, Form1->Button2); // taken after the run, before the ticks
    // The run computes from 1500 to 2500 ms without pumping: no tick is dispatched, and the
    // ticks that fell due meanwhile come as one.
    std::vector<AnsiString> duringRun;
    LargeBuffer::OnRelease = [&](const LargeBuffer&) {
        duringRun.push_back(Form1->Label1->Caption);
        s.backend.virtualClock().advance(1000ms);
        duringRun.push_back(Form1->Label1->Caption);
    };
    s.backend.at(2550ms, [] { EXPECT_EQ(Form1->Label1->Caption.get(), "16"); });
    s.stopAt(2560ms);

    Application->Run();

    EXPECT_EQ(duringRun, (std::vector<AnsiString>{"15", "15"}));
}

TEST(Heartbeat, MovesDuringThePumpCallsOfAComputation)
{
    Scenario s;
    s.pumpStep = 50ms;
    Form1->CheckBox1->Checked = true;
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(1010ms, Form1->Button2); // taken in the run's pump calls
    std::vector<int> counts;
    s.backend.onChanged = [&](TControl& control, Aspect aspect) {
        if (&control == Form1->Label1 && aspect == Aspect::Caption && s.now() > 1000ms)
            counts.push_back(StrToIntDef(Form1->Label1->Caption, 0));
    };
    s.stopAt(5000ms);

    Application->Run();

    // 64 pump calls of 50 ms and more: the counter goes on, one step per dispatched tick.
    ASSERT_GE(counts.size(), 30u);
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], counts[i - 1] + 1);
}

TEST(Closing, EitherCommandWhileIdleLogsItsLineAndEndsTheProgram)
{
    struct Case {
        TButton* TForm1::*button;
        const char* line;
    };
    for (const Case& c :
         {Case{&TForm1::Button3, "Close()"}, Case{&TForm1::Button4, "Application->Terminate()"}}) {
        SCOPED_TRACE(c.line);
        Scenario s;
        s.backend.click(1000ms, Form1->*c.button);

        Application->Run();

        EXPECT_EQ(s.now(), 1000ms);
        EXPECT_EQ(s.lines, Scenario::at(1000ms, {c.line}));
        EXPECT_TRUE(Form1->Visible);
    }
}

TEST(Closing, TerminateAndCloseClickedTogetherBothLogTheirLinesBeforeTheProgramEnds)
{
    // The termination request is taken only after the posted messages, so the click that
    // arrived with it is still handled.
    Scenario s;
    s.backend.click(1000ms, Form1->Button4);
    s.backend.click(1000ms, Form1->Button3);

    Application->Run();

    EXPECT_EQ(s.lines, Scenario::at(1000ms, {"Application->Terminate()", "Close()"}));
}

TEST(Closing, CloseDuringAPumpedComputationEndsWhenTheRunHasReturned)
{
    Scenario s;
    s.pumpStep = 10ms;
    s.backend.toggle(0ms, Form1->CheckBox1, true);
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(1200ms, Form1->Button2);
    s.backend.click(1300ms, Form1->Button3);
    bool terminatedBeforeTheRunEnded = false;
    LargeBuffer::OnRelease = [&](const LargeBuffer&) {
        terminatedBeforeTheRunEnded = Application->Terminated;
    };

    Application->Run();

    EXPECT_TRUE(terminatedBeforeTheRunEnded);
    EXPECT_EQ(s.lines, Scenario::concat({
                           Scenario::at(0ms, {On}),
                           Scenario::at(1000ms, {Trace1[0], Trace1[1], Trace1[2]}),
                           Scenario::at(1200ms, {Off}),
                           Scenario::at(1300ms, {"Close()"}),
                           Scenario::at(s.now(), {Trace1[3]}),
                       }));
    EXPECT_GT(s.now(), 1300ms); // the rest of the computation's pump calls still ran
}

TEST(Closing, DuringAStandstillTheProgramRunsOnUntilTimerOnBreaksIt)
{
    Scenario s;
    s.pumpStep = 20ms;
    s.backend.toggle(0ms, Form1->CheckBox1, true);
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(2100ms, Form1->Button2);
    s.backend.click(2500ms, Form1->Button4);
    s.backend.click(2700ms, Form1->Button3);
    s.backend.click(2900ms, Form1->Button4);
    AnsiString heartbeatAt2600, heartbeatAt3900;
    s.backend.at(2600ms, [&] { heartbeatAt2600 = Form1->Label1->Caption; });
    s.backend.at(3900ms, [&] { heartbeatAt3900 = Form1->Label1->Caption; });
    s.backend.toggle(4000ms, Form1->CheckBox1, false);
    s.backend.click(4000ms, Form1->Button1);

    Application->Run();

    EXPECT_EQ(s.lines, Scenario::concat({
                           Scenario::at(0ms, {On}),
                           Scenario::at(1000ms, {Trace1[0], Trace1[1], Trace1[2]}),
                           Scenario::at(2020ms, {Trace1[0], Trace1[1]}),
                           Scenario::at(2100ms, {Off}),
                           Scenario::at(2500ms, {"Application->Terminate()"}),
                           Scenario::at(2700ms, {"Close()"}),
                           Scenario::at(2900ms, {"Application->Terminate()"}),
                           Scenario::at(4000ms, {On}),
                           // The heartbeat tick due at 4000 ms is taken in the same pump call.
                           Scenario::at(4040ms, {Trace1[2], Trace1[3]}),
                           Scenario::at(4060ms, {Trace1[3]}),
                       }));
    EXPECT_EQ(s.now(), 4060ms); // Run returned as soon as the outermost run returned
    EXPECT_EQ(StrToIntDef(heartbeatAt3900, 0) - StrToIntDef(heartbeatAt2600, 0), 13);
}

TEST(Closing, AClickDuringAnUnpumpedComputationIsHandledAfterItWithThatTimeStamp)
{
    Scenario s;
    s.computeTime = 1500ms;
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(1200ms, Form1->Button4);

    Application->Run();

    EXPECT_EQ(s.lines, Scenario::concat({
                           Scenario::at(0ms, {On}),
                           Scenario::at(1000ms, {Trace1[0], Trace1[1], Trace1[2]}),
                           Scenario::at(2500ms, {Trace1[3], "Application->Terminate()"}),
                       }));
    EXPECT_EQ(s.now(), 2500ms);
}

} // namespace
