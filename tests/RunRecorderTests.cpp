// A run of the program recorded as the real program records itself, here on the headless
// backend and the virtual clock, and then replayed from the recording's text: the replay
// writes the same log, line for line, each line close to the moment the run wrote it.
//
// The run is made to differ from its replay as a real one does: each computation takes its
// own length, so that one median would not do, and every log line costs the run a little time
// that no computation accounts for (a real window draws it), so that the run falls behind
// the replay between the moments at which both wait for a tick. An action recorded close to a
// tick or to the end of a computation is then reached earlier in the replay than its time,
// and only its place in the log keeps it where the run took it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Listeners.h"
#include "app/TApplication.h"
#include "backend_headless/HeadlessBackend.h"
#include "backend_headless/VirtualRun.h"
#include "components/TButton.h"
#include "components/TTimer.h"
#include "loop/MessageLoop.h"
#include "program/VantrelUnit.h"
#include "program/VantrelWords.h"
#include "record/RecordingText.h"
#include "record/RunRecorder.h"
#include "scenario/ScenarioParser.h"
#include "scenario/ScenarioRunner.h"

namespace {

using namespace std::chrono_literals;
using Kind = Scenario::Action::Kind;

// What the user does, and when: posted at the first poll from then on, as a real window posts
// input when the loop next collects it.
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
    std::size_t linesAtRecording = 0; // in the log when the text was taken
};

TControl* control(const std::string& name)
{
    for (TComponent* component : Form1->Components())
        if (component->Name == name)
            return dynamic_cast<TControl*>(component);
    ADD_FAILURE() << "no control " << name;
    return nullptr;
}

struct RunTimes {
    std::vector<Milliseconds> computations; // each computation's own length, in order
    Milliseconds waitPass;
    Milliseconds lineCost; // time that each log line takes the run beyond the computations
};

// Runs the program, started at `start`, on the virtual clock with `inputs`, which must end it;
// records it, at `recordAt` if given (as the page's export does), else once it has ended.
RecordedRun recordRun(LocalTime start, const RunTimes& times, const std::vector<Input>& inputs,
                      std::optional<Milliseconds> recordAt = std::nullopt)
{
    HeadlessBackend backend(start);
    RunRecorder recorder(backend.virtualClock(), vantrelWords().computingRoutine,
                         vantrelWords().computationPumpCalls);
    RecordedRun result;
    {
        TApplication application(backend);
        // Told of each pump call before time passes for it, as a real run's recorder is.
        MessageLoop::current().observers().add(recorder);
        VirtualRun run(backend, vantrelWords().computationPumpCalls);
        run.computations = times.computations;
        run.computation = 1ms; // a run that needs more computations than given goes wrong
        run.waitPass = times.waitPass;
        recorder.watchBuffers();
        const OnPeerChange lines(backend, [&](TControl& changed, Aspect aspect) {
            auto* log = dynamic_cast<TListBox*>(&changed);
            if (log == nullptr || aspect != Aspect::Items || log->Items->Count() == 0)
                return;
            result.log.push_back({backend.virtualClock().steadyNow(),
                                  std::string((*log->Items)[log->Items->Count() - 1])});
            backend.advance(times.lineCost);
        });
        Application->Title = "Vantrel Problem";
        Application->CreateForm(Form1);
        for (const Input& input : inputs) {
            backend.at(input.at, [input] {
                TControl* target = input.kind == Kind::CloseBox ? Form1 : control(input.control);
                const MessageKind kind = input.kind == Kind::Click      ? MessageKind::Click
                                         : input.kind == Kind::CloseBox ? MessageKind::Close
                                                                        : MessageKind::Toggle;
                Application->queue().post({kind, target, input.kind == Kind::Check});
            });
        }
        if (recordAt)
            backend.at(*recordAt, [&] {
                result.text = recordingText(recorder.record(), recorder.sinceStart());
                result.linesAtRecording = result.log.size();
            });
        Application->Run();
        recorder.ended("the program ended");
        recorder.stopWatchingBuffers();
        MessageLoop::current().observers().remove(recorder);
    }
    if (!recordAt) {
        result.text = recordingText(recorder.record(), recorder.sinceStart());
        result.linesAtRecording = result.log.size();
    }
    return result;
}

// The log of a run as one text, a line each, with the moment of each line.
std::string logText(const std::vector<LogLine>& log)
{
    std::string text;
    for (const LogLine& line : log)
        text += std::to_string(std::chrono::duration_cast<Milliseconds>(line.at).count()) +
                " ms: " + line.item + "\n";
    return text;
}

TEST(RunRecorder, TheReplayOfARecordedRunWritesTheSameLogLineForLine)
{
    // The run starts 400 ms into a second; the recording counts from the whole second.
    constexpr LocalTime Start{HeadlessBackend::DefaultStart.milliseconds + 400};
    constexpr Milliseconds IntoTheSecond = 400ms;
    // Each line of the log costs the run this much; the lines that a run writes without
    // waiting for a tick leave it at most a few dozen of them behind its replay.
    constexpr Milliseconds LineCost = 1ms;
    constexpr SteadyTime Closeness = 100ms;
    struct Case {
        const char* name;
        RunTimes times;
        std::vector<Input> inputs;
    };
    const Case cases[] = {
        {"CheckBox1 off: \"Timer OFF\" clicked while Timer2's run computes, which does not pump, "
         "is taken after the run, with a heartbeat tick long due and Timer1's next far off",
         {{180ms, 240ms, 150ms, 260ms, 170ms, 230ms}, 1ms, LineCost},
         {
             {Kind::Click, "Button1", 300ms},
             // Timer1's run at 3300 ms computes until about 3450 ms, Timer2's until 4110 ms.
             {Kind::Click, "Button2", 3660ms},
             {Kind::Click, "Button3", 5000ms},
         }},
        {"CheckBox1 on: \"Timer OFF\" clicked in a pump call of Timer1's computation, and "
         "\"Timer ON\" in the last pump call of another's, which the replay comes to before "
         "the click's time",
         {{300ms, 120ms, 250ms}, 1ms, LineCost},
         {
             {Kind::Check, "CheckBox1", 100ms},
             {Kind::Click, "Button1", 200ms},
             {Kind::Click, "Button2", 1310ms}, // the run at 1201 ms computes until 1503 ms
             {Kind::Click, "Button1", 1700ms},
             // The run at 2701 ms computes from 2703 ms for 120 ms, its last pump call at
             // 2821 ms, 3 ms later than in the replay.
             {Kind::Click, "Button1", 2820ms},
             {Kind::Click, "Button2", 3500ms},
             {Kind::Click, "Button3", 3900ms},
         }},
        {"standstill: Timer2's tick waits on top of Timer1's run, Timer1's next on top of it; "
         "\"Timer OFF\" and \"Timer ON\" are taken in wait passes, \"Timer OFF\" again in "
         "the pump calls of the run that then goes on; a click made in that run's last slice "
         "is taken in the wait pass below it, after the run's last line and before the waiting "
         "run goes on, which the replay comes to before the click's time",
         {{400ms, 300ms, 350ms, 256ms, 280ms, 310ms, 290ms}, 2ms, LineCost},
         {
             {Kind::Check, "CheckBox1", 100ms},
             {Kind::Click, "Button1", 200ms},
             {Kind::Click, "Button2", 4500ms},
             {Kind::Click, "Button1", 5000ms},
             {Kind::Click, "Button2", 5030ms},
             {Kind::Click, "Button2",
              5258ms}, // after the last pump call of Timer1's run, at 5256 ms
             {Kind::Uncheck, "CheckBox1", 8000ms},
             {Kind::CloseBox, "", 8500ms},
         }},
        {"\"Timer OFF\" a millisecond before Timer1's first tick, then \"Timer ON\" again",
         {{}, 1ms, LineCost},
         {
             {Kind::Click, "Button1", 300ms},
             {Kind::Click, "Button2", 1300ms}, // the tick is due at 1301 ms, in the replay at 1300
             {Kind::Click, "Button1", 1400ms},
             {Kind::Click, "Button3", 2000ms},
         }},
        {"CheckBox1 off: \"Timer OFF\" clicked while Timer2's run computes, which ends "
         "a few milliseconds after Timer1's next tick fell due, is taken before that tick; the "
         "replay comes to the tick before the click's time",
         {{150ms, 200ms, 150ms, 280ms, 280ms, 283ms}, 1ms, LineCost},
         {
             {Kind::Click, "Button1", 300ms},
             // Timer2's run at 3454 ms computes until 4305 ms, past the tick due at 4301 ms.
             {Kind::Click, "Button2", 4000ms},
             {Kind::Click, "Button3", 5000ms},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedRun recorded = recordRun(Start, c.times, c.inputs);
        SCOPED_TRACE(recorded.text);
        SCOPED_TRACE("the run's log:\n" + logText(recorded.log));

        EXPECT_EQ(recorded.text.find("modal box"), std::string::npos)
            << "every handler ran in a pump call or at the top level";
        const Scenario scenario = parseScenario(recorded.text);
        ASSERT_EQ(scenario.actions.size(), c.inputs.size());
        ScenarioRunner runner(scenario);
        const Replay replay = runner.run();
        EXPECT_FALSE(replay.reachedEnd) << "the replay ends with the program";
        EXPECT_EQ(replay.exitStatus, 0);
        std::vector<LogLine> replayed;
        for (const Replay::Line& line : replay.lines)
            replayed.push_back({line.at - IntoTheSecond, line.item});
        SCOPED_TRACE("the replay's log:\n" + logText(replayed));
        ASSERT_EQ(replayed.size(), recorded.log.size());
        for (std::size_t i = 0; i < recorded.log.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(replayed[i].item, recorded.log[i].item);
            EXPECT_LE(std::chrono::abs(replayed[i].at - recorded.log[i].at), Closeness);
        }
    }
}

TEST(RunRecorder, ARecordingTakenInAStandstillGivesTheSuspendedComputationItsPace)
{
    // Timer1's first computation is slow and pumps: Timer1's next tick, a second later, is
    // handled in one of its pump calls and waits on top of it. The recording is taken there,
    // while that computation can never go on, so its length is not known; a replay that gave
    // it another would end it before the tick, and the standstill would not come. The run then
    // unwinds ("Timer ON" with CheckBox1 off) and ends.
    constexpr Milliseconds RecordAt = 4000ms;
    const RunTimes times{{1500ms, 100ms, 100ms, 100ms, 100ms, 100ms, 100ms, 100ms}, 1ms, 0ms};
    const RecordedRun recorded = recordRun(HeadlessBackend::DefaultStart, times,
                                           {
                                               {Kind::Check, "CheckBox1", 100ms},
                                               {Kind::Click, "Button1", 200ms},
                                               {Kind::Uncheck, "CheckBox1", 4100ms},
                                               {Kind::Click, "Button1", 4200ms},
                                               {Kind::Click, "Button2", 7000ms},
                                               {Kind::Click, "Button3", 8000ms},
                                           },
                                           RecordAt);
    SCOPED_TRACE(recorded.text);
    SCOPED_TRACE("the run's log:\n" + logText(recorded.log));
    EXPECT_NE(recorded.text.find("had not ended when the recording stopped: the length its pace"),
              std::string::npos);

    const Scenario scenario = parseScenario(recorded.text);
    ScenarioRunner runner(scenario);
    const Replay replay = runner.run();
    std::vector<LogLine> replayed;
    for (const Replay::Line& line : replay.lines)
        replayed.push_back({line.at, line.item});
    SCOPED_TRACE("the replay's log:\n" + logText(replayed));
    ASSERT_GE(replayed.size(), recorded.linesAtRecording);
    for (std::size_t i = 0; i < recorded.linesAtRecording; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replayed[i].item, recorded.log[i].item);
    }
    EXPECT_TRUE(replay.standstill) << "the replay stops in the standstill the run was in";
}

TEST(RunRecorder, NotesWhereAModalBoxsOwnLoopBeganToRunHandlers)
{
    // A box that a handler opens runs the loop itself until it closes, outside any pump call;
    // a replay's box closes at once, so the record says where the run went its own way.
    HeadlessBackend backend;
    TApplication application(backend);
    RunRecorder recorder(backend.virtualClock(), vantrelWords().computingRoutine,
                         vantrelWords().computationPumpCalls);
    MessageLoop::current().observers().add(recorder);
    TTimer timer(&application);
    timer.Interval = 100;
    timer.Enabled = true;
    timer.OnTimer = [](TObject*) {};
    auto* button = new TButton(&application);
    button->Name = "Button1";
    button->OnClick = [](TObject*) {
        for (int message = 0; message < 3; ++message)
            MessageLoop::current().handleMessage(); // waits for the ticks at 100 and 200 ms
    };
    backend.virtualClock().advanceTo(50ms);
    application.queue().post({MessageKind::Click, button});
    MessageLoop::current().handleMessage();
    MessageLoop::current().processMessages(); // a pump call's ticks are no modal loop's
    MessageLoop::current().observers().remove(recorder);

    ASSERT_EQ(recorder.record().notes.size(), 1u);
    EXPECT_EQ(recorder.record().notes[0].at, 100ms);
    const std::string text = recordingText(recorder.record(), 1s);
    EXPECT_NE(text.find("# at 0.100 s, from here a modal box's own message loop ran handlers"),
              std::string::npos)
        << text;
    EXPECT_EQ(parseScenario(text).actions.size(), 1u);
}

} // namespace
