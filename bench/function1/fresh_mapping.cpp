// The peer of Function1: the same computation over a fresh anonymous mapping of 256 MiB,
// so it pays what any new buffer pays, the kernel's zeroing of every page on first touch.
// One run first, then a few timed. Prints ms_per_run (median).
#include <cstdint>
#include <sys/mman.h>
#include <vector>

#include "common/Figures.h"

namespace {

constexpr std::int32_t Elements = 67108864;
constexpr std::size_t Bytes = Elements * sizeof(std::int32_t);

bool run()
{
    void* memory =
        ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    auto* data = static_cast<std::int32_t*>(memory);
    for (std::int32_t i = 0; i < Elements; i++) {
        const auto square = static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(i);
        data[i] = static_cast<std::int32_t>(square) / 123;
    }
    // Every store stays: the memory escapes before it is unmapped.
    asm volatile("" : : "r"(data) : "memory");
    ::munmap(memory, Bytes);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const long runs = bench::sizeArgument(argc, argv, 1, 5);
    if (!run())
        return 1;
    std::vector<double> times;
    for (long i = 0; i < runs; ++i) {
        const double start = bench::seconds();
        if (!run())
            return 1;
        times.push_back(bench::seconds() - start);
    }
    bench::report("ms_per_run", bench::median(times) * 1e3);
}
