// What the watching learns of the program it watches, in the program's own words, which the
// program states (src/program/VantrelWords.h): its work routines, and the phrases of the log
// lines that begin a run of one, take its busy flag and end the run, each written as the
// timer's name, the phrase, the routine's name and an ending; the line after which no flag
// is held; and the heartbeat timer, whose ticks run no handler worth a bar.
#pragma once

#include <string>
#include <vector>

struct RunWords {
    std::vector<std::string> routines; // each with a busy flag of its own
    std::string tryToUse;              // the phrase of a run's first line
    std::string startUsing;            // of the line that takes the flag
    std::string finished;              // of the run's last line
    std::string routineLineEnd;        // after the routine's name
    std::string flagsCleared;          // the whole message of the line that clears every flag
    std::string heartbeatTimer;
};
