// A posted message: input turned into data by a backend, or a request made by the
// platform. The target control handles it when a loop takes it from the queue.
#pragma once

class TControl;

enum class MessageKind {
    Click,  // a button was pressed
    Toggle, // a check box was toggled by the user; `checked` is its new state
    Close,  // the window's close box
    Bounds, // the user or the window manager moved or resized the window: its frame at
            // `left`, `top`, its client area `width` x `height`
};

struct Message {
    MessageKind kind;
    TControl* target;
    bool checked = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
