// The program's words, stated once for those who watch it (watch/RunWords.h): the phrases of
// the log lines its work routines write, the line of "Timer ON", which clears both busy
// flags, and the heartbeat timer, as VantrelUnit.cpp writes and names them.
#pragma once

#include "watch/RunWords.h"

const RunWords& vantrelWords();
