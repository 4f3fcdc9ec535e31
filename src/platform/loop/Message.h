// A posted message: input turned into data by a backend, or a request made by the
// platform; or a timer's tick, made by the queue when it falls due. The target handles it
// when a loop takes it from the queue.
#pragma once

#include <optional>

#include "Clock.h"

class MessageTarget;

enum class MessageKind {
    Click,  // a button was pressed
    Toggle, // a check box was toggled by the user; `checked` is its new state
    Close,  // the window's close box
    Bounds, // the user or the window manager moved or resized the window: its frame at
            // `left`, `top`, its client area `width` x `height`
    Tick,   // a timer's deadline has passed
};

struct Message {
    MessageKind kind;
    MessageTarget* target;
    bool checked = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Input: when the user made it, where its backend knows (steady time); the queue sets it
    // to the moment of posting otherwise, and never later than that.
    std::optional<SteadyTime> made = std::nullopt;
};
