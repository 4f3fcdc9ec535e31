// The standstill that CheckBox1 brings about. CheckBox1 on and "Timer ON" at 0; computations
// of 128 ms (2 ms a slice) and wait passes of 20 ms. The runs at 1000 and 2000 ms end their
// last slice at 1128 and 2128 ms. At 3000 ms both test timers fall due: Timer1, armed first,
// ticks first, and Timer2's tick is dispatched in the first pump call of Timer1's run. Timer2's
// run takes its own flag, then its first call of Function1 waits for the flag that the run
// below holds: a standstill. Its wait loop pumps every 20 ms from 3020 ms on, so every later
// tick is dispatched at its own moment.
#pragma once

#include <string>
#include <vector>

#include "ScenarioFixture.h"

class Standstill : public ::testing::Test {
protected:
    ScenarioFixture s;

    void SetUp() override
    {
        s.run.computation = 128ms;
        s.run.waitPass = 20ms;
        s.backend.toggle(0ms, Form1->CheckBox1, true);
        s.backend.click(0ms, Form1->Button1);
    }

    // Breaks the standstill with CheckBox1 off, so the runs finish without pumping: each
    // computation then takes its 128 ms at once.
    void timerOnAt(Milliseconds at)
    {
        s.backend.toggle(at, Form1->CheckBox1, false);
        s.backend.click(at, Form1->Button1);
    }

    // Every line up to the standstill; the runs on the stack write nothing more by themselves.
    static std::vector<ScenarioFixture::Line> untilTheStandstill()
    {
        const std::vector<std::string> trace1 = ScenarioFixture::trace1("Timer1");
        const std::vector<std::string> start(trace1.begin(), trace1.begin() + 3);
        std::vector<std::string> atThree = start;
        atThree.insert(atThree.end(),
                       {"Timer2 Entered", "Timer2 try to use Function2...",
                        "Timer2 start using Function2...", "Timer2 try to use Function1..."});
        return ScenarioFixture::concat({
            ScenarioFixture::at(0ms, {"Test Started ------------ Timer ON"}),
            ScenarioFixture::at(1000ms, start),
            ScenarioFixture::at(1128ms, {trace1[3]}),
            ScenarioFixture::at(2000ms, start),
            ScenarioFixture::at(2128ms, {trace1[3]}),
            ScenarioFixture::at(3000ms, atThree),
        });
    }

    // Timer2's waiting run, once it takes the flag at `at`: its three computations of 128 ms.
    static std::vector<ScenarioFixture::Line> timer2RunFrom(Milliseconds at)
    {
        const std::string finished = "Timer2 finished Function1...";
        const std::vector<std::string> next = {finished, "Timer2 try to use Function1...",
                                               "Timer2 start using Function1..."};
        return ScenarioFixture::concat({
            ScenarioFixture::at(at, {"Timer2 start using Function1..."}),
            ScenarioFixture::at(at + 128ms, next),
            ScenarioFixture::at(at + 256ms, next),
            ScenarioFixture::at(at + 384ms, {finished, "Timer2 finished Function2..."}),
        });
    }
};
