// The thread that runs the GUI: the whole program runs on it, one handler at a time. Its
// stack is 1 GiB of reserved address space, committed only as deep nesting of handlers in
// message pump calls touches it, so the depth of nesting is not limited by a small default.
#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

class GuiThread {
public:
    // Starts `body` on the new thread; throws EOutOfResources when it cannot be created.
    explicit GuiThread(std::function<void()> body);
    GuiThread(const GuiThread&) = delete;
    GuiThread& operator=(const GuiThread&) = delete;
    // Waits for `body` to return.
    ~GuiThread();

    static constexpr std::size_t StackSize = std::size_t{1} << 30;

private:
    static void* run(void* self);

    std::function<void()> body_;
    pthread_t thread_;
};
