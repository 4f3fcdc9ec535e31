// The thread that runs the GUI: the whole program runs on it, one handler at a time. Its
// stack is reserved address space of the size its starter chooses, committed only as deep
// nesting of handlers in message pump calls touches it, so the depth of nesting is not
// limited by a small default.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <pthread.h>

class GuiThread {
public:
    // What becomes of the thread once `body` has returned.
    enum class Ending {
        // It ends, and the destructor waits for that.
        WithBody,
        // It stays, idle, until the process ends; the destructor waits for `body` only. For
        // a toolkit that takes this thread for the process's first thread: such a toolkit
        // tidies that thread's state up as the process exits, and a thread that had ended
        // would have given it up already.
        WithProcess,
    };

    // Starts `body` on the new thread; throws EOutOfResources when it cannot be created.
    GuiThread(std::size_t stackSize, Ending ending, std::function<void()> body);
    GuiThread(const GuiThread&) = delete;
    GuiThread& operator=(const GuiThread&) = delete;
    // Waits for `body` to return.
    ~GuiThread();

private:
    static void* run(void* self);

    const Ending ending_;
    std::function<void()> body_;
    pthread_t thread_;
    // Set once `body` has returned, for an Ending::WithProcess thread.
    std::mutex mutex_;
    std::condition_variable returned_;
    bool bodyReturned_ = false;
};
