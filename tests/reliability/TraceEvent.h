// One thing a random run shows from outside: a log line as it was appended, a check box as
// it changed, a tick of the heartbeat, a save, an error box, or a close-box request as it
// was posted. The rule checker replays them in the order they happened.
#pragma once

#include <string>

struct TraceEvent {
    enum class Kind {
        Line,      // text: the line without its time stamp
        CheckBox1, // on: the new state
        CheckBox2, // on: the new state
        Heartbeat, // a tick of Timer3 was handled
        Save,      // SaveLog was handled
        ErrorBox,  // text: the box's text
        CloseBox,  // the window's close box was posted
    } kind;
    std::string text = {};
    bool on = false;
};
