// What a random run shows from outside, in the order it happened: the log lines as they
// were appended, the check boxes as they changed, the heartbeat's ticks, saves, error
// boxes, and close-box requests as they were posted. The rule checker replays it.
#pragma once

#include <string>
#include <vector>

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

using RunTrace = std::vector<TraceEvent>;
