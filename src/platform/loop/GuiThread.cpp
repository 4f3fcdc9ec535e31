#include "GuiThread.h"

#include <cstring>

#include "text/Exceptions.h"

GuiThread::GuiThread(std::size_t stackSize, std::function<void()> body) : body_(std::move(body))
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
    pthread_join(thread_, nullptr);
}

void* GuiThread::run(void* self)
{
    static_cast<GuiThread*>(self)->body_();
    return nullptr;
}
