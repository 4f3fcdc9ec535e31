// The whole window on the headless backend and the virtual clock, with every log line
// recorded together with the moment it was appended. Virtual time passes as the scenario tool
// lets it (VirtualRun): a scenario chooses what a wait pass and a computation take, so ticks
// fall due where it wants them and every trace is exact. Both take nothing unless set.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Listeners.h"
#include "app/Now.h"
#include "app/TApplication.h"
#include "backend_headless/HeadlessBackend.h"
#include "backend_headless/VirtualRun.h"
#include "program/VantrelUnit.h"
#include "program/VantrelWords.h"
#include "text/SysUtils.h"

using namespace std::chrono_literals;

class ScenarioFixture {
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
    // What computations and wait passes take, and the memory bound.
    VirtualRun run{backend, vantrelWords().computationPumpCalls};
    std::vector<Line> lines;
    std::optional<OnPeerChange> logLines; // once the form is there

    ScenarioFixture()
    {
        Application->Title = "Vantrel Problem";
        Application->CreateForm(Form1);
        logLines.emplace(backend, [this](TControl& control, Aspect aspect) {
            if (&control == Form1->ListBox1 && aspect == Aspect::Items)
                record(Form1->ListBox1->Items->Count() - 1);
        });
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
};
