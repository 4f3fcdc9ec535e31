// The heartbeat counter and the two closing commands, including termination requests made
// while handlers are still on the stack.
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ScenarioFixture.h"
#include "ScratchDirectory.h"
#include "StandstillFixture.h"

namespace {

using Lines = std::vector<std::string>;

const std::string On = "Test Started ------------ Timer ON";
const std::string Off = "Test Finished ----------- Timer OFF";
const Lines Trace1 = ScenarioFixture::trace1("Timer1");

namespace fs = std::filesystem;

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
    ScenarioFixture s;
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
    ScenarioFixture s;
    s.run.computation = 1000ms;
    s.backend.at(450ms, [] { EXPECT_EQ(Form1->Label1->Caption.get(), "4"); });
    s.backend.click(500ms, Form1->Button1);
    s.backend.click(1600ms, Form1->Button2); // taken after the run, before the ticks
    // The run computes from 1500 to 2500 ms without pumping, so all of its computation passes
    // when its buffer is released: no tick is dispatched meanwhile, and the ticks that fell
    // due come as one.
    std::vector<AnsiString> duringRun;
    const auto seeCaption = [&](const LargeBuffer&) {
        duringRun.push_back(Form1->Label1->Caption);
    };
    const OnBuffers atEachEnd(seeCaption, seeCaption);
    s.backend.at(2550ms, [] { EXPECT_EQ(Form1->Label1->Caption.get(), "16"); });
    s.stopAt(2560ms);

    Application->Run();

    EXPECT_EQ(duringRun, (std::vector<AnsiString>{"15", "15"}));
}

TEST(Heartbeat, MovesDuringThePumpCallsOfAComputation)
{
    ScenarioFixture s;
    s.run.computation = 3200ms; // 50 ms a slice
    Form1->CheckBox1->Checked = true;
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(1010ms, Form1->Button2); // taken in the run's pump calls
    // The run started at 1000 ms ends its slices at 1050, 1100, ... 4150 ms and returns at
    // 4200 ms: each tick due from 1100 to 4100 ms is dispatched in the pump call at its moment.
    std::vector<int> counts;
    const OnPeerChange counter(s.backend, [&](TControl& control, Aspect aspect) {
        if (&control == Form1->Label1 && aspect == Aspect::Caption && s.now() > 1000ms &&
            s.now() < 4200ms)
            counts.push_back(StrToIntDef(Form1->Label1->Caption, 0));
    });
    s.stopAt(5000ms);

    Application->Run();

    // The counter goes on, one step per dispatched tick.
    ASSERT_EQ(counts.size(), 31u);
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
        ScenarioFixture s;
        s.backend.click(1000ms, Form1->*c.button);

        Application->Run();

        EXPECT_EQ(s.now(), 1000ms);
        EXPECT_EQ(s.lines, ScenarioFixture::at(1000ms, {c.line}));
        EXPECT_TRUE(Form1->Visible);
    }
}

TEST(Closing, TerminateAndCloseClickedTogetherBothLogTheirLinesBeforeTheProgramEnds)
{
    // The termination request is taken only after the posted messages, so the click that
    // arrived with it is still handled.
    ScenarioFixture s;
    s.backend.click(1000ms, Form1->Button4);
    s.backend.click(1000ms, Form1->Button3);

    Application->Run();

    EXPECT_EQ(s.lines, ScenarioFixture::at(1000ms, {"Application->Terminate()", "Close()"}));
}

TEST(Closing, CloseThenTimerOffAndSaveLogDuringAnUnpumpedComputationAreAllHandledBeforeTheEnd)
{
    // The three clicks wait in the queue until the run returns. "Close()" only requests the
    // end, and the request is taken after the clicks that were posted before it: "Timer OFF"
    // logs its line and SaveLog writes the log with it before the program ends.
    const ScratchDirectory here("closing");
    ScenarioFixture s;
    s.run.computation = 1500ms; // CheckBox1 is off: the run computes without pumping
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(1200ms, Form1->Button3);
    s.backend.click(1300ms, Form1->Button2);
    s.backend.click(1400ms, Form1->Button5);

    Application->Run();

    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           ScenarioFixture::at(0ms, {On}),
                           ScenarioFixture::at(1000ms, {Trace1[0], Trace1[1], Trace1[2]}),
                           ScenarioFixture::at(2500ms, {Trace1[3], "Close()", Off}),
                       }));
    EXPECT_EQ(s.now(), 2500ms);
    // Saved at 09:00:02.5, after the last line: the file holds the whole log.
    const fs::path saved = "20261215_090002.log";
    ASSERT_TRUE(fs::exists(saved)) << "SaveLog was not handled before the program ended";
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string log;
    for (int i = 0; i < Form1->ListBox1->Items->Count(); ++i)
        log += std::string((*Form1->ListBox1->Items)[i]) + "\r\n";
    EXPECT_EQ(bytes, log);
}

TEST(Closing, CloseDuringAPumpedComputationEndsWhenTheRunHasReturned)
{
    ScenarioFixture s;
    s.run.computation = 640ms; // 10 ms a slice
    s.backend.toggle(0ms, Form1->CheckBox1, true);
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(1200ms, Form1->Button2);
    s.backend.click(1300ms, Form1->Button3);
    bool terminatedBeforeTheRunEnded = false;
    const OnBuffers atItsEnd(nullptr, [&](const LargeBuffer&) {
        terminatedBeforeTheRunEnded = Application->Terminated;
    });

    Application->Run();

    EXPECT_TRUE(terminatedBeforeTheRunEnded);
    // The run's pump calls after 1300 ms still ran: its last slice ends at 1640 ms.
    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           ScenarioFixture::at(0ms, {On}),
                           ScenarioFixture::at(1000ms, {Trace1[0], Trace1[1], Trace1[2]}),
                           ScenarioFixture::at(1200ms, {Off}),
                           ScenarioFixture::at(1300ms, {"Close()"}),
                           ScenarioFixture::at(1640ms, {Trace1[3]}),
                       }));
    EXPECT_EQ(s.now(), 1640ms);
}

TEST_F(Standstill, ClosingDuringItTheProgramRunsOnUntilTimerOnBreaksIt)
{
    s.backend.click(3100ms, Form1->Button2);
    s.backend.click(3500ms, Form1->Button4);
    s.backend.click(3700ms, Form1->Button3);
    s.backend.click(3900ms, Form1->Button4);
    AnsiString heartbeatAt3600, heartbeatAt4900;
    s.backend.at(3600ms, [&] { heartbeatAt3600 = Form1->Label1->Caption; });
    s.backend.at(4900ms, [&] { heartbeatAt4900 = Form1->Label1->Caption; });
    timerOnAt(5000ms);

    Application->Run();

    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           untilTheStandstill(),
                           ScenarioFixture::at(3100ms, {Off}),
                           ScenarioFixture::at(3500ms, {"Application->Terminate()"}),
                           ScenarioFixture::at(3700ms, {"Close()"}),
                           ScenarioFixture::at(3900ms, {"Application->Terminate()"}),
                           ScenarioFixture::at(5000ms, {On}),
                           timer2RunFrom(5000ms),
                           ScenarioFixture::at(5512ms, {Trace1[3]}),
                       }));
    EXPECT_EQ(s.now(), 5512ms); // Run returned as soon as the outermost run returned
    EXPECT_EQ(StrToIntDef(heartbeatAt4900, 0) - StrToIntDef(heartbeatAt3600, 0), 13);
}

TEST(Closing, AClickDuringAnUnpumpedComputationIsHandledAfterItWithThatTimeStamp)
{
    ScenarioFixture s;
    s.run.computation = 1500ms;
    s.backend.click(0ms, Form1->Button1);
    s.backend.click(1200ms, Form1->Button4);

    Application->Run();

    EXPECT_EQ(s.lines, ScenarioFixture::concat({
                           ScenarioFixture::at(0ms, {On}),
                           ScenarioFixture::at(1000ms, {Trace1[0], Trace1[1], Trace1[2]}),
                           ScenarioFixture::at(2500ms, {Trace1[3], "Application->Terminate()"}),
                       }));
    EXPECT_EQ(s.now(), 2500ms);
}

} // namespace
