/*
 * Replays the trace of a run against a model of its call stack and flags, and keeps the first rule
 * the trace breaks. RuleChecker hands the events to Replay, whose step first settles whether an
 * allocation succeeded, then passes log lines to line and checks that handlers start where they
 * may. Log lines push, advance and pop Frames, while the busy flags, the timers and CheckBox1 are
 * tracked beside them. Events must come in the order they happened, and end after the last one,
 * since it judges what is left on the stack.
 */
#include "RuleChecker.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

const std::string TimerOn = "Test Started ------------ Timer ON";
const std::string TimerOff = "Test Finished ----------- Timer OFF";

// One activation the log shows to be on the call stack.
struct Frame {
    enum class Kind { Tick1, Tick2, Function1, Function2 } kind;
    // Entered must write its start line next, Waiting found the flag taken at its try line and
    // pumps messages, Holding has taken the flag.
    enum class State { Entered, Waiting, Holding } state = State::Entered;
    std::string sender;         // the timer the chain started from
    bool allocated = false;     // Function1: something followed its start line
    bool checkBox1Seen = false; // Function1: CheckBox1 was on at some time since its start
    int calls = 0;              // Function2: calls of Function1 begun

    Frame(Kind kind, std::string sender) : kind(kind), sender(std::move(sender)) {}
};

} // namespace

class RuleChecker::Replay {
public:
    void see(const TraceEvent& event)
    {
        if (violation_.empty())
            step(event);
        // Raised after the step, so a message names the event being replayed, counting from 0.
        index_++;
    }
    void end()
    {
        if (violation_.empty())
            finish();
    }
    const std::string& violation() const { return violation_; }

private:
    void fail(const std::string& what)
    {
        // The first violation stays: callers may go on after a fail, and errors that follow from
        // the broken state would hide the cause.
        if (violation_.empty())
            violation_ = "event " + std::to_string(index_) + ": " + what;
    }

    Frame* top() { return stack_.empty() ? nullptr : &stack_.back(); }

    static const char* nameOf(Frame::Kind kind)
    {
        switch (kind) {
        case Frame::Kind::Tick1:
            return "Timer1Timer";
        case Frame::Kind::Tick2:
            return "Timer2Timer";
        case Frame::Kind::Function1:
            return "Function1";
        case Frame::Kind::Function2:
            return "Function2";
        }
        return "?";
    }

    // Whether the topmost activation has a step to take before anything else can run: no
    // message pump call lies between its last step and its next one.
    bool mustGoOn()
    {
        const Frame* frame = top();
        if (frame == nullptr)
            return false;
        // A tick handler calls its routine at once, and Function2 pumps no messages between its
        // calls of Function1. A Function1 holding its flag may pump, so handlerStarts judges it.
        return frame->kind == Frame::Kind::Tick1 || frame->kind == Frame::Kind::Tick2 ||
               frame->state == Frame::State::Entered ||
               (frame->kind == Frame::Kind::Function2 && frame->state == Frame::State::Holding);
    }

    // A handler (`what`) starts: only from the main loop or from a message pump call.
    void handlerStarts(const std::string& what, bool tick)
    {
        Frame* frame = top();
        if (frame == nullptr) {
            // Ticks are refused only with the stack empty: while a handler is still running, its
            // pump calls may deliver ticks even after a quit request.
            if (tick && quitRequested_)
                fail(what + " handled after a quit request with no handler left on the stack");
            return;
        }
        if (mustGoOn()) {
            fail(what + " started where " + nameOf(frame->kind) + " had to go on at once");
            return;
        }
        if (frame->state == Frame::State::Waiting)
            return; // the wait loop's pump call
        if (frame->kind == Frame::Kind::Function1 && frame->checkBox1Seen)
            return; // the computation's pump call
        fail(what + " started inside a computation while CheckBox1 was off");
    }

    void step(const TraceEvent& event)
    {
        Frame* frame = top();
        // The first event after Function1's start line tells how its allocation went: an error box
        // means it failed, anything else that it succeeded, and that event is then judged as
        // usual.
        if (frame != nullptr && frame->kind == Frame::Kind::Function1 &&
            frame->state == Frame::State::Holding && !frame->allocated) {
            if (event.kind == TraceEvent::Kind::ErrorBox) {
                abandonRun();
                return;
            }
            frame->allocated = true;
        }
        switch (event.kind) {
        case TraceEvent::Kind::Line:
            line(event.text);
            break;
        case TraceEvent::Kind::CheckBox1:
            // Checked before checkBox1_ changes, so switching the box on from inside a computation
            // that ran with it off is itself a violation.
            handlerStarts("CheckBox1", false);
            checkBox1_ = event.on;
            if (event.on) {
                // Outer runs are marked too: they get control back later, and the box was on
                // during their computation even if it is off again by then.
                for (Frame& f : stack_)
                    f.checkBox1Seen = true;
            }
            break;
        case TraceEvent::Kind::CheckBox2:
            handlerStarts("CheckBox2", false);
            break;
        case TraceEvent::Kind::Heartbeat:
            handlerStarts("a tick of Timer3", true);
            break;
        case TraceEvent::Kind::Save:
            handlerStarts("SaveLog", false);
            break;
        case TraceEvent::Kind::ErrorBox:
            fail("an error box (\"" + event.text + "\") where no allocation failed");
            break;
        case TraceEvent::Kind::CloseBox:
            quitRequested_ = true;
            break;
        }
    }

    // The allocation failed: the run and its callers up to the tick handler end where they
    // are; the flags keep their values.
    void abandonRun()
    {
        // If Function1 fails under Function2, its frame, Function2's and Tick2's go, and both busy
        // flags stay true, so later runs wait until Timer ON clears them. Frames below that tick
        // handler stay.
        while (!stack_.empty()) {
            const Frame::Kind kind = stack_.back().kind;
            stack_.pop_back();
            if (kind == Frame::Kind::Tick1 || kind == Frame::Kind::Tick2)
                return;
        }
    }

    void line(const std::string& text)
    {
        if (text == "Timer1 Entered" || text == "Timer2 Entered") {
            const bool first = text == "Timer1 Entered";
            handlerStarts(text, true);
            if (!(first ? timer1_ : timer2_))
                fail(text + " while the timer is off");
            stack_.emplace_back(first ? Frame::Kind::Tick1 : Frame::Kind::Tick2,
                                first ? "Timer1" : "Timer2");
            return;
        }
        if (text == TimerOn || text == TimerOff || text == "Close()" ||
            text == "Application->Terminate()") {
            handlerStarts(text, false);
            if (text == TimerOn) {
                timer1_ = timer2_ = true;
                // Clears the flags even while a run holds them. A waiting run depends on this: the
                // holder is below it on the stack or was abandoned, so it cannot finish first.
                busy1_ = busy2_ = false;
            } else if (text == TimerOff) {
                timer1_ = timer2_ = false;
            } else {
                quitRequested_ = true;
            }
            return;
        }
        // "Timer2 try to use Function1..." splits into "Timer2" and " try to use Function1...",
        // with the leading space kept for the comparisons below. Text without a space gets an
        // empty step and ends at the last fail.
        const auto space = text.find(' ');
        const std::string sender = text.substr(0, space);
        const std::string step = space == std::string::npos ? "" : text.substr(space);
        for (const bool second : {false, true}) {
            const std::string routine = second ? "Function2" : "Function1";
            if (step == " try to use " + routine + "...")
                return tryLine(sender, second);
            if (step == " start using " + routine + "...")
                return startLine(sender, second);
            if (step == " finished " + routine + "...")
                return finishedLine(sender, second);
        }
        fail("a line no handler writes: \"" + text + "\"");
    }

    void tryLine(const std::string& sender, bool second)
    {
        Frame* caller = top();
        const Frame::Kind kind = second ? Frame::Kind::Function2 : Frame::Kind::Function1;
        // Function2 is called by Timer2's tick alone; Function1 by Timer1's tick, or by a
        // Function2 that holds its flag and has begun fewer than three calls.
        const bool called =
            caller != nullptr &&
            (second ? caller->kind == Frame::Kind::Tick2
                    : caller->kind == Frame::Kind::Tick1 ||
                          (caller->kind == Frame::Kind::Function2 &&
                           caller->state == Frame::State::Holding && caller->calls < 3));
        if (!called) {
            fail(std::string(nameOf(kind)) + " entered where nothing calls it");
            return;
        }
        if (sender != caller->sender)
            fail(std::string(nameOf(kind)) + " names " + sender + " in a run of " + caller->sender);
        caller->calls++;
        // Built before push_back, which may move the frames and leave caller dangling.
        Frame frame(kind, caller->sender);
        frame.state = (second ? busy2_ : busy1_) ? Frame::State::Waiting : Frame::State::Entered;
        stack_.push_back(frame);
    }

    void startLine(const std::string& sender, bool second)
    {
        Frame* frame = top();
        const Frame::Kind kind = second ? Frame::Kind::Function2 : Frame::Kind::Function1;
        bool& busy = second ? busy2_ : busy1_;
        if (frame == nullptr || frame->kind != kind || frame->state == Frame::State::Holding ||
            frame->sender != sender) {
            fail(std::string(nameOf(kind)) + " of " + sender + " started where no run waits");
            return;
        }
        if (busy) {
            fail(std::string(nameOf(kind)) + " of " + sender +
                 " took its flag while another run held it");
            return;
        }
        busy = true;
        frame->state = Frame::State::Holding;
        // Starts afresh from the box as it is now, dropping what was seen during the wait.
        frame->checkBox1Seen = checkBox1_;
    }

    void finishedLine(const std::string& sender, bool second)
    {
        Frame* frame = top();
        const Frame::Kind kind = second ? Frame::Kind::Function2 : Frame::Kind::Function1;
        if (frame == nullptr || frame->kind != kind || frame->state != Frame::State::Holding ||
            frame->sender != sender || (second && frame->calls != 3)) {
            fail(std::string(nameOf(kind)) + " of " + sender + " finished out of turn");
            return;
        }
        // A Function1 called from Function2 leaves that Function2 on top, which then has to go on
        // at once.
        stack_.pop_back();
        (second ? busy2_ : busy1_) = false;
        // A tick handler returns as soon as its routine has.
        if (!stack_.empty() &&
            (stack_.back().kind == Frame::Kind::Tick1 || stack_.back().kind == Frame::Kind::Tick2))
            stack_.pop_back();
    }

    // Reached only if no rule broke before. The stack must be empty as well as a quit requested,
    // so a run cut off inside a handler is reported.
    void finish()
    {
        if (!stack_.empty())
            fail("the run ended with " + std::string(nameOf(stack_.back().kind)) +
                 " still on the stack (" + std::to_string(stack_.size()) + " activations)");
        else if (!quitRequested_)
            fail("the run ended without a quit request");
    }

    std::vector<Frame> stack_;
    bool busy1_ = false;
    bool busy2_ = false;
    bool timer1_ = false;
    bool timer2_ = false;
    bool checkBox1_ = false;
    bool quitRequested_ = false;
    std::size_t index_ = 0;
    std::string violation_;
};

RuleChecker::RuleChecker() : replay_(std::make_unique<Replay>()) {}
// Defaulted here, where Replay is a complete type, as deleting it needs.
RuleChecker::~RuleChecker() = default;

void RuleChecker::see(const TraceEvent& event)
{
    replay_->see(event);
}

void RuleChecker::end()
{
    replay_->end();
}

const std::string& RuleChecker::violation() const
{
    return replay_->violation();
}
