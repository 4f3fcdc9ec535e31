// Runs a piece of a test on a thread of its own with a stack of a chosen size, so that the
// end of the stack comes after minutes of nesting instead of days. The application object
// learns the stack of the thread that creates it, so the body creates its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <pthread.h>

inline void runOnStackOf(std::size_t bytes, const std::function<void()>& body)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    const int error = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            (*static_cast<const std::function<void()>*>(data))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "cannot start a thread: %s\n", std::strerror(error));
        std::abort();
    }
    pthread_join(thread, nullptr);
}
