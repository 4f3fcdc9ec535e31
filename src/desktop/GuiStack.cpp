#include "GuiStack.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// A size fixed by the build, in KiB; 0: fitted to the process's limits.
#ifdef VANTREL_GUI_STACK_KIB
constexpr std::size_t FixedStackKiB = VANTREL_GUI_STACK_KIB;
#else
constexpr std::size_t FixedStackKiB = 0;
#endif

// About six days of standstill: a nesting level takes less than half a kilobyte.
constexpr std::size_t LargeStack = 256 * MiB;
// Hours of standstill, and many times the loop's reserve.
constexpr std::size_t MinimumStack = 8 * MiB;
// What Qt maps after main has started: its threads' stacks, heap, plugins and fonts. The
// idle window adds about 60 MiB besides the malloc arenas, which Qt can do without.
constexpr std::size_t QtRoom = 128 * MiB;
// Two work buffers of 256 MiB, each mapped with 2 MiB to spare for its alignment.
constexpr std::size_t BufferRoom = 2 * 258 * MiB;

// The process's address-space size, VmSize of /proc/self/status.
std::size_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:"))
            return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

} // namespace

std::size_t guiStackSize()
{
    if (FixedStackKiB != 0)
        return FixedStackKiB << 10;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return LargeStack;
    const std::size_t used = addressSpaceInUse();
    const std::size_t room = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
    if (room < QtRoom + MinimumStack)
        throw NoRoomToStart("the address-space limit of " + std::to_string(limit.rlim_cur / MiB) +
                            " MiB leaves too little room to start; at least " +
                            std::to_string((used + QtRoom + MinimumStack) / MiB + 1) +
                            " MiB are needed");
    const std::size_t afterQt = room - QtRoom;
    if (afterQt < BufferRoom + MinimumStack)
        return MinimumStack;
    return std::min(LargeStack, afterQt - BufferRoom);
}
