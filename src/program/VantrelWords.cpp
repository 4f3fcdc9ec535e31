#include "VantrelWords.h"

const RunWords& vantrelWords()
{
    static const RunWords words{
        {"Function1", "Function2"},           " try to use ", " start using ", " finished ", "...",
        "Test Started ------------ Timer ON", "Timer3"};
    return words;
}
