// Replays a scenario: the program itself (WinMain, TForm1) runs on the headless backend on a
// GUI thread of its own, the user's actions are posted as input (ScriptedInput.h), and virtual
// time passes as the scenario says a computation slice and a wait pass take. The replay ends
// when the program ends or at the scenario's end time, whichever comes first.
//
// At the end time the program may be deep inside handlers that cannot return (a standstill),
// so its thread is parked there for good: after a replay that reached its end, the process
// must end without unwinding it (std::_Exit). Only one replay runs per process.
//
// A browser's Worker has one thread, so there the program runs on the caller's: where it
// parks, the replay goes to `parkedHere` on the program's own stack, and that must end the
// process.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "Replay.h"
#include "Scenario.h"
#include "ScenarioParser.h"
#include "ScriptedInput.h"
#include "loop/Backend.h"
#include "loop/LoopObserver.h"
#include "watch/RunWatcher.h"

class HeadlessBackend;
class VirtualRun;

class ScenarioRunner final : private LoopObserver, private BackendObserver {
public:
    explicit ScenarioRunner(const Scenario& scenario) : scenario_(scenario), collector_(replay_) {}

    // Throws ScenarioError when an action names a control the window does not have.
    Replay run();
#ifdef __EMSCRIPTEN__
    std::function<void(const Replay&)> parkedHere;
#endif

private:
    // The scripted input follows the pump calls and is delivered at each poll.
    void dispatchBegin(MessageTarget&) override {}
    void dispatchEnd(MessageTarget&) override {}
    void pumpBegin() override;
    void pumpEnd() override;
    void polled() override
    {
        pollInput();
    }

    void runProgram();
    void script();
    ScriptedInput resolvedInput();
    void pollInput();
    std::size_t logLines() const;
    [[noreturn]] void missing(const Scenario::Action& action, const char* kind);
    void recordEnding(bool reachedEnd);
    [[noreturn]] void park();
    SteadyTime now() const;

    const Scenario& scenario_;
    Replay replay_;
    ReplayCollector collector_;
    HeadlessBackend* backend_ = nullptr;
    RunWatcher* watcher_ = nullptr; // feeds the collector
    VirtualRun* run_ = nullptr;
    std::optional<ScriptedInput> input_;

    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::optional<ScenarioError> error_;
};
