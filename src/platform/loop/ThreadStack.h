// The calling thread's stack as the thread library reports it: where it ends and how large
// it is. Stacks grow down on every platform we build for, so what is left below a frame is
// the distance from that frame to the low end. Unknown bounds read as an empty range.
#pragma once

#include <cstddef>
#include <cstdint>

struct ThreadStack {
    std::uintptr_t low = 0;
    std::size_t size = 0;

    static ThreadStack ofCallingThread();
};
