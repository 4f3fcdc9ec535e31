// The thread that runs the GUI: the whole program runs on it, one handler at a time. Its
// stack is reserved address space of the size its starter chooses, committed only as deep
// nesting of handlers in message pump calls touches it, so the depth of nesting is not
// limited by a small default.
#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

class GuiThread {
public:
    // Starts `body` on the new thread; throws EOutOfResources when it cannot be created.
    GuiThread(std::size_t stackSize, std::function<void()> body);
    GuiThread(const GuiThread&) = delete;
    GuiThread& operator=(const GuiThread&) = delete;
    // Waits for `body` to return.
    ~GuiThread();

private:
    static void* run(void* self);

    std::function<void()> body_;
    pthread_t thread_;
};
