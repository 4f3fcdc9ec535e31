// Builds the bars of a replay from what the loop reports and what the program writes to its
// log. Dispatches to buttons and to the test timers open handler bars; the heartbeat timer,
// check box toggles and the close box run no handler worth a bar and only keep the nesting.
// A routine's run begins with its "try to use" line, computes from its "start using" line and
// ends with its "finished" line, or with its handler when an exception left it. The busy flags
// follow the same lines and "Timer ON".
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Replay.h"

class TComponent;

class StackRecorder {
public:
    explicit StackRecorder(Replay& replay) : replay_(replay) {}

    void dispatchBegin(TComponent& target, SteadyTime now);
    void dispatchEnd(SteadyTime now);
    void pumpBegin();
    void pumpEnd();
    void lineAdded(std::string_view item, SteadyTime now);
    void errorBoxShown(const std::string& caption, const std::string& text, SteadyTime now);
    // Closes the bars still open at the end of the replay and records the stack and flags.
    void finish(SteadyTime now);

    static constexpr const char* HeartbeatTimer = "Timer3";

private:
    struct Frame {
        std::optional<std::size_t> bar; // none: a dispatch without a bar
        bool routine = false;
        Replay::State phase = Replay::State::Handler; // the state it is in when on top
        int openPumpCalls = 0;
    };

    int depth() const;
    Frame* topShown();
    void openBar(Replay::Bar bar, Replay::State state, SteadyTime now);
    void closeBar(Frame& frame, SteadyTime now, bool failed);
    void setState(std::size_t bar, Replay::State state, SteadyTime now);
    void findStandstill();

    Replay& replay_;
    std::vector<Frame> frames_;
    std::map<std::string, std::size_t> flagSetBy_; // by routine: the bar of the run that set it
};
