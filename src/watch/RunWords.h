// What those who watch a run learn of the program, in the program's own words, which the
// program states (program/VantrelWords.h): its work routines and their busy flags; the phrases
// of the log lines that begin a run of one, take its flag and end the run, each written as the
// timer's name, the phrase, the routine's name and an ending; the line after which no flag is
// held; the heartbeat timer, whose ticks run no handler worth a bar; and the computation, the
// routine that fills a work buffer and how many times it pumps messages while it does.
#pragma once

#include <string>
#include <vector>

struct RunWords {
    struct Routine {
        std::string name; // "Function1"
        std::string flag; // its busy flag: "Function1Busy"
    };
    std::vector<Routine> routines;
    std::string tryToUse;       // the phrase of a run's first line
    std::string startUsing;     // of the line that takes the flag
    std::string finished;       // of the run's last line
    std::string routineLineEnd; // after the routine's name
    std::string flagsCleared;   // the whole message of the line that clears every flag
    std::string heartbeatTimer;
    std::string computingRoutine;
    int computationPumpCalls; // in one whole computation, while its pumping is on
};
