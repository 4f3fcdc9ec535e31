#include "VantrelWords.h"

const RunWords& vantrelWords()
{
    static const RunWords words{
        .routines = {{"Function1", "Function1Busy"}, {"Function2", "Function2Busy"}},
        .tryToUse = " try to use ",
        .startUsing = " start using ",
        .finished = " finished ",
        .routineLineEnd = "...",
        .flagsCleared = "Test Started ------------ Timer ON",
        .heartbeatTimer = "Timer3",
        .computingRoutine = "Function1",
        .computationPumpCalls = 64};
    return words;
}
