// The message loop's rules, which every backend keeps: one parameterised suite that drives a
// MessageLoop with a fake host and fake message targets, without the application object or
// any form, so a fault shows in the loop and the backend rather than in what sits above them.
//
// A backend joins with a maker of its own and one line in a test executable it links:
//   INSTANTIATE_TEST_SUITE_P(Name, LoopRules, ::testing::Values(maker()));
// Intervals stay short (tens of milliseconds), since a backend on the real clock lets time
// pass by sleeping; no case asserts how long anything took.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "loop/MessageLoop.h"

struct LoopBackendMaker {
    // What a backend's error box does with our messages while it is open.
    enum class ErrorBox {
        RunsTheLoop,   // a nested loop dispatches them before showErrorBox returns
        ReturnsAtOnce, // the box is noted and showErrorBox returns; they wait for a loop
    };

    std::string name; // shown with a failure
    // A fresh backend; the pointer may keep company alive beside it (a watchdog, say).
    std::function<std::shared_ptr<Backend>()> make;
    // Lets `duration` pass on the backend's clock, as a handler that computes would.
    std::function<void(Backend&, Milliseconds duration)> pass;
    ErrorBox errorBox;
    // Closes the error box that is open, as its OK button would; does nothing if none is.
    std::function<void()> closeErrorBox;

    friend void PrintTo(const LoopBackendMaker& maker, std::ostream* out) { *out << maker.name; }
};

class LoopRules : public ::testing::TestWithParam<LoopBackendMaker> {
protected:
    // Writes what the loop reports into the suite's trace.
    class Host final : public MessageLoop::Host {
    public:
        explicit Host(LoopRules& suite) : suite_(suite) {}
        void quitTaken() override { suite_.trace.push_back("quit"); }
        void handlerFailed(MessageTarget& target) override;
        void ticksHeld() override { ++ticksHeldReports; }

        int ticksHeldReports = 0;

    private:
        LoopRules& suite_;
    };

    // A receiver of posted messages or ticks. Without a handler it writes its name into the
    // trace when dispatched. Like a control or a timer, it makes the queue forget it when it
    // goes away.
    class Target final : public MessageTarget {
    public:
        using Handler = std::function<void(Target& self)>;

        Target(LoopRules& suite, std::string name, Handler handler = {});
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;
        ~Target() override;

        void dispatch(const Message& message) override;

        const std::string name;

    private:
        LoopRules& suite_;
        Handler handler_;
    };

    LoopRules();

    void pass(Milliseconds duration) { maker_.pass(*backend_, duration); }
    void post(Target& target) { loop.queue().post({MessageKind::Click, &target}); }
    void arm(Target& timer, Milliseconds interval) { loop.queue().startTimer(&timer, interval); }

    // Takes everything the queue yields now, without dispatching it: each entry by the name
    // of the live target it is for, "quit", or "a destroyed target".
    std::vector<std::string> takeAll();

    // Dispatches, through the top-level loop, a message whose handler recurses until less
    // than the stack guard's reserve is left below it and runs `atTheBottom` there; returns
    // once that handler has returned.
    void atLowStack(const std::function<void()>& atTheBottom);

    const LoopBackendMaker& maker_;
    std::vector<std::string> trace;
    Host host{*this};
    std::shared_ptr<Backend> backend_;
    MessageLoop loop;

private:
    std::map<const MessageTarget*, std::string> live_;
};
