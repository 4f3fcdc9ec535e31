// The program's words, stated once for those who watch it (watch/RunWords.h), as
// VantrelUnit.cpp writes and names them: Function1 and Function2 with their busy flags, the
// phrases of the log lines they write, the line of "Timer ON", which clears both flags, the
// heartbeat timer Timer3, and Function1's computation, which pumps once every 1,048,576 of its
// 67,108,864 elements while CheckBox1 is on.
#pragma once

#include "watch/RunWords.h"

const RunWords& vantrelWords();
