// The whole window on the headless backend and the virtual clock, with every log line
// recorded together with the moment it was appended. A scenario chooses how much virtual
// time a message pump call inside a handler and one computation's unpumped work take, so
// ticks fall due where the scenario wants them and every trace is exact.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "VantrelUnit.h"
#include "app/Now.h"
#include "app/TApplication.h"
#include "memory/LargeBuffer.h"
#include "text/SysUtils.h"

using namespace std::chrono_literals;

class Scenario : private LoopObserver {
public:
    struct Line {
        Milliseconds at;
        std::string text; // without the time stamp
        bool operator==(const Line&) const = default;
        friend void PrintTo(const Line& line, std::ostream* out)
        {
            *out << "\n    " << line.at.count() << " ms: " << line.text;
        }
    };

    HeadlessBackend backend;
    TApplication application{backend};
    // Virtual time that passes at each poll for input made inside a pump call: it polls
    // once, and once more after every message it has taken.
    Milliseconds pumpStep{0};
    Milliseconds computeTime{0}; // per computation, besides its pump calls
    std::vector<Line> lines;

    Scenario()
    {
        Application->Title = "Vantrel Problem";
        Application->CreateForm(Form1);
        application.observe(this);
        backend.onChanged = [this](TControl& control, Aspect aspect) {
            if (&control == Form1->ListBox1 && aspect == Aspect::Items)
                record(Form1->ListBox1->Items->Count() - 1);
        };
        backend.onPoll = [this] {
            if (pumpDepth_ > 0)
                backend.virtualClock().advance(pumpStep);
        };
        LargeBuffer::OnRelease = [this](const LargeBuffer&) {
            backend.virtualClock().advance(computeTime);
        };
    }

    ~Scenario()
    {
        LargeBuffer::OnRelease = nullptr;
        LargeBuffer::AvailableMemory = LargeBuffer::SystemAvailableMemory;
    }

    Milliseconds now()
    {
        return std::chrono::duration_cast<Milliseconds>(backend.virtualClock().steadyNow());
    }

    // Ends the scenario at `at` as an outside quit request would: no log line.
    void stopAt(Milliseconds at)
    {
        backend.at(at, [] { Application->Terminate(); });
    }

    static std::vector<std::string> trace1(const std::string& timer)
    {
        return {timer + " Entered", timer + " try to use Function1...",
                timer + " start using Function1...", timer + " finished Function1..."};
    }

    // `texts`, all appended at `moment`.
    static std::vector<Line> at(Milliseconds moment, const std::vector<std::string>& texts)
    {
        std::vector<Line> result;
        for (const std::string& text : texts)
            result.push_back({moment, text});
        return result;
    }

    static std::vector<Line> concat(std::initializer_list<std::vector<Line>> parts)
    {
        std::vector<Line> result;
        for (const auto& part : parts)
            result.insert(result.end(), part.begin(), part.end());
        return result;
    }

private:
    void record(int index)
    {
        const std::string_view line = (*Form1->ListBox1->Items)[index];
        const std::string stamp = FormatDateTime("HH:NN:SS ", Now());
        EXPECT_EQ(line.substr(0, stamp.size()), stamp) << "stamped at another moment: " << line;
        lines.push_back({now(), std::string(line.substr(stamp.size()))});
    }

    // Counts the pump calls in progress, so that only polls made inside one take time.
    void dispatchBegin(MessageTarget&) override {}
    void dispatchEnd(MessageTarget&) override {}
    void pumpBegin() override { ++pumpDepth_; }
    void pumpEnd() override { --pumpDepth_; }

    int pumpDepth_ = 0;
};
