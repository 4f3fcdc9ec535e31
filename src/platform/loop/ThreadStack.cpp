#include "ThreadStack.h"

#include <pthread.h>

ThreadStack ThreadStack::ofCallingThread()
{
    ThreadStack stack;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return stack;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
        stack.low = reinterpret_cast<std::uintptr_t>(low);
        stack.size = size;
    }
    pthread_attr_destroy(&attributes);
    return stack;
}
