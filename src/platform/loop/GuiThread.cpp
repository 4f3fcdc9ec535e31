#include "GuiThread.h"

#include <system_error>

GuiThread::GuiThread(std::function<void()> body) : body_(std::move(body))
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, StackSize);
    const int error = pthread_create(&thread_, &attributes, run, this);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot start the GUI thread");
}

GuiThread::~GuiThread()
{
    pthread_join(thread_, nullptr);
}

void* GuiThread::run(void* self)
{
    static_cast<GuiThread*>(self)->body_();
    return nullptr;
}
