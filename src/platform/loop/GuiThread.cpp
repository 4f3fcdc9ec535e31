#include "GuiThread.h"

#include <cstring>
#include <unistd.h>

#include "text/Exceptions.h"

GuiThread::GuiThread(std::size_t stackSize, Ending ending, std::function<void()> body)
    : ending_(ending), body_(std::move(body))
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackSize);
    const int error = pthread_create(&thread_, &attributes, run, this);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw EOutOfResources(AnsiString("cannot start the GUI thread: ") + std::strerror(error));
}

GuiThread::~GuiThread()
{
    if (ending_ == Ending::WithBody) {
        pthread_join(thread_, nullptr);
        return;
    }
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return bodyReturned_; });
    pthread_detach(thread_);
}

void* GuiThread::run(void* self)
{
    auto& thread = *static_cast<GuiThread*>(self);
    thread.body_();
    if (thread.ending_ == Ending::WithBody)
        return nullptr;
    {
        // Notified under the lock, so that the waiter cannot destroy the condition first.
        const std::lock_guard lock(thread.mutex_);
        thread.bodyReturned_ = true;
        thread.returned_.notify_one();
    }
    // `thread` may be gone from here on; the process's end ends this thread too.
    for (;;)
        pause();
}
