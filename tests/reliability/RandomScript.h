// A random input script over virtual time, drawn from a seed: clicks on all five buttons,
// both check boxes, the close box, and spells in which the work buffer cannot be had,
// with a random cost in virtual time for a wait pass and for a computation. Every script
// ends the same way, so that a run that keeps the rules ends: memory back, CheckBox1 off,
// "Timer ON" to free the flags, "Timer OFF", then a quit request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loop/Clock.h"

struct RandomScript {
    struct Action {
        enum class What {
            TimerOn,
            TimerOff,
            CloseButton,
            TerminateButton,
            SaveLog,
            CheckBox1,
            CheckBox2,
            CloseBox,
            MemoryGone,
            MemoryBack,
        } what;
        Milliseconds at;
        bool on = false; // for the check boxes
    };

    std::uint64_t seed;
    Milliseconds waitPass;    // virtual time of each pump call of a waiting run
    Milliseconds computation; // virtual time of each computation, spread over its pump calls
    std::vector<Action> actions;

    static RandomScript generate(std::uint64_t seed);
    std::string describe() const;
};
