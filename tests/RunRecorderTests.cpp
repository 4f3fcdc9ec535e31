// A run of the program recorded as the real program records itself, here on the headless
// backend and the virtual clock, where what the run did is known exactly: the recording holds
// each action at the moment its input was posted (or at a tick's deadline passed then) and the
// computation and wait pass the run took, and the scenario tool replays it to the same log,
// stamp for stamp and moment for moment.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "RecordingText.h"
#include "RunRecorder.h"
#include "ScenarioParser.h"
#include "ScenarioRunner.h"
#include "VantrelUnit.h"
#include "VirtualRun.h"
#include "app/TApplication.h"
#include "components/TButton.h"
#include "components/TTimer.h"
#include "loop/MessageLoop.h"

namespace {

using namespace std::chrono_literals;
using Kind = Scenario::Action::Kind;

// What the user does, and when.
struct Input {
    Kind kind;
    std::string control; // a component name; none for the close box
    Milliseconds at;
};

struct LogLine {
    SteadyTime at;
    std::string item;
};

struct RecordedRun {
    std::string text;
    std::vector<LogLine> log;
    // When each input was posted: at the first poll from its moment on, which comes later while
    // a computation runs without pumping.
    std::vector<SteadyTime> posted;
};

TControl* control(const std::string& name)
{
    for (TComponent* component : Form1->Components())
        if (component->Name == name)
            return dynamic_cast<TControl*>(component);
    ADD_FAILURE() << "no control " << name;
    return nullptr;
}

// Runs the program, started at `start`, on the virtual clock with `inputs`, which must end it,
// a computation taking `computation` and a wait pass `waitPass`; records it.
RecordedRun recordRun(LocalTime start, Milliseconds computation, Milliseconds waitPass,
                      const std::vector<Input>& inputs)
{
    HeadlessBackend backend(start);
    RunRecorder recorder(backend.virtualClock());
    RecordedRun result;
    {
        TApplication application(backend);
        VirtualRun run(backend, &recorder);
        run.computation = computation;
        run.waitPass = waitPass;
        recorder.watchBuffers();
        recorder.followTimers(application.queue());
        backend.onChanged = [&](TControl& changed, Aspect aspect) {
            auto* log = dynamic_cast<TListBox*>(&changed);
            if (log != nullptr && aspect == Aspect::Items && log->Items->Count() > 0)
                result.log.push_back({backend.virtualClock().steadyNow(),
                                      std::string((*log->Items)[log->Items->Count() - 1])});
        };
        Application->Title = "Vantrel Problem";
        Application->CreateForm(Form1);
        for (const Input& input : inputs) {
            backend.at(input.at, [&, input] {
                result.posted.push_back(backend.virtualClock().steadyNow());
                TControl* target = input.kind == Kind::CloseBox ? Form1 : control(input.control);
                const MessageKind kind = input.kind == Kind::Click      ? MessageKind::Click
                                         : input.kind == Kind::CloseBox ? MessageKind::Close
                                                                        : MessageKind::Toggle;
                Application->queue().post({kind, target, input.kind == Kind::Check});
            });
        }
        Application->Run();
        recorder.ended("the program ended");
        recorder.stopWatchingBuffers();
    }
    result.text = RecordingText(recorder.record(), recorder.sinceStart());
    return result;
}

TEST(RunRecorder, TheReplayOfARecordedRunWritesTheSameLogAtTheSameMoments)
{
    // The run starts 400 ms into a second; the recording counts from the whole second.
    constexpr LocalTime Start{HeadlessBackend::DefaultStart.milliseconds + 400};
    constexpr Milliseconds IntoTheSecond = 400ms;
    struct Case {
        const char* name;
        Milliseconds computation;
        Milliseconds waitPass;
        bool waits; // whether a run waits for a busy flag, so that wait passes are measured
        std::vector<Input> inputs;
        std::optional<std::size_t> postedLate; // an input made while a computation did not pump
    };
    const Case cases[] = {
        {"CheckBox1 off: the basic traces; \"Timer OFF\" clicked during a computation, which "
         "does not pump, is posted when it ends",
         192ms,
         2ms,
         false,
         {
             {Kind::Click, "Button1", 300ms},
             {Kind::Click, "Button2", 5400ms}, // Timer1's run of 5300 ms computes until 5492 ms
             {Kind::Click, "Button3", 6000ms},
         },
         1},
        {"CheckBox1 on: a standstill from 3200 ms, broken by \"Timer ON\"; CheckBox2's sleeps "
         "lie outside the wait passes; ended by the close box",
         192ms,
         2ms,
         true,
         {
             {Kind::Check, "CheckBox1", 100ms},
             {Kind::Check, "CheckBox2", 150ms},
             {Kind::Click, "Button1", 200ms},
             {Kind::Click, "Button2", 3700ms},
             {Kind::Click, "Button1", 4700ms},
             {Kind::Click, "Button2", 5600ms},
             {Kind::Uncheck, "CheckBox1", 5700ms},
             {Kind::CloseBox, "", 5800ms},
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedRun recorded = recordRun(Start, c.computation, c.waitPass, c.inputs);
        SCOPED_TRACE(recorded.text);

        const Scenario scenario = ParseScenario(recorded.text);
        EXPECT_EQ(scenario.start.milliseconds, HeadlessBackend::DefaultStart.milliseconds);
        EXPECT_EQ(scenario.computation, c.computation);
        EXPECT_EQ(scenario.waitPass, c.waits ? c.waitPass : Scenario::DefaultWaitPass);
        ASSERT_EQ(scenario.actions.size(), c.inputs.size());
        ASSERT_EQ(recorded.posted.size(), c.inputs.size());
        if (c.postedLate) {
            EXPECT_GT(recorded.posted[*c.postedLate], SteadyTime(c.inputs[*c.postedLate].at));
        }
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(scenario.actions[i].kind, c.inputs[i].kind);
            EXPECT_EQ(scenario.actions[i].control, c.inputs[i].control);
            // At its post, or earlier, at a tick's deadline passed then (see the next test).
            EXPECT_LE(scenario.actions[i].at, recorded.posted[i] + IntoTheSecond);
        }

        ScenarioRunner runner(scenario);
        const Replay replay = runner.run();
        EXPECT_FALSE(replay.reachedEnd) << "the replay ends with the program";
        EXPECT_EQ(replay.exitStatus, 0);
        ASSERT_EQ(replay.lines.size(), recorded.log.size());
        for (std::size_t i = 0; i < recorded.log.size(); ++i) {
            SCOPED_TRACE(recorded.log[i].item);
            EXPECT_EQ(replay.lines[i].item, recorded.log[i].item);
            EXPECT_EQ(replay.lines[i].at, recorded.log[i].at + IntoTheSecond);
        }
    }
}

TEST(RunRecorder, InputPostedWhileATickIsDueIsRecordedAtThatTicksDeadline)
{
    // The loop takes posted input before a due tick. A real loop may come to a tick late, as
    // input arrives; a replay comes to it at its deadline, and takes the input first only if
    // it is due by then.
    struct Case {
        const char* name;
        bool timerArmed;
        SteadyTime postedAt;
        SteadyTime recordedAt;
    };
    const Case cases[] = {
        {"no timer armed", false, 1003ms, 1003ms},
        {"before the deadline", true, 999ms, 999ms},
        {"at the deadline", true, 1000ms, 1000ms},
        {"after the deadline, the tick not yet taken", true, 1003ms, 1000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessBackend backend;
        TApplication application(backend);
        RunRecorder recorder(backend.virtualClock());
        recorder.followTimers(application.queue());
        MessageLoop::current().observe(&recorder);
        TTimer timer(&application);
        timer.Enabled = c.timerArmed;
        timer.OnTimer = [](TObject*) {};
        auto* button = new TButton(&application);
        button->Name = "Button1";
        backend.virtualClock().advanceTo(c.postedAt);
        application.queue().post({MessageKind::Click, button});
        MessageLoop::current().observe(nullptr);
        ASSERT_EQ(recorder.record().actions.size(), 1u);
        EXPECT_EQ(recorder.record().actions[0].at, c.recordedAt);
    }
}

} // namespace
