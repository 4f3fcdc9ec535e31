// The peers of Function1: the same computation over a fresh anonymous mapping of 256 MiB,
// so it pays what any new buffer pays, the kernel's zeroing of every page on first touch.
// "huge": the mapping is aligned to 2 MiB and advised for transparent huge pages, the least
// that zeroing can cost; "small": a plain mapping of 4 KiB pages, what new[] gets.
// One run first, then a few timed. Prints ms_per_run (median).
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <vector>

#include "common/Figures.h"

namespace {

constexpr std::int32_t Elements = 67108864;
constexpr std::size_t Bytes = Elements * sizeof(std::int32_t);
constexpr std::size_t HugePage = std::size_t{2} << 20;

bool run(bool huge)
{
    const std::size_t mapped = huge ? Bytes + HugePage : Bytes;
    void* memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    auto address = reinterpret_cast<std::uintptr_t>(memory);
    if (huge) {
        address = (address + HugePage - 1) & ~(HugePage - 1);
        ::madvise(reinterpret_cast<void*>(address), Bytes, MADV_HUGEPAGE);
    }
    auto* data = reinterpret_cast<std::int32_t*>(address);
    for (std::int32_t i = 0; i < Elements; i++) {
        const auto square = static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(i);
        data[i] = static_cast<std::int32_t>(square) / 123;
    }
    // Every store stays: the memory escapes before it is unmapped.
    asm volatile("" : : "r"(data) : "memory");
    ::munmap(memory, mapped);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const long runs = bench::sizeArgument(argc, argv, 1, 5);
    const bool huge = argc > 2 && std::strcmp(argv[2], "huge") == 0;
    if (!run(huge))
        return 1;
    std::vector<double> times;
    for (long i = 0; i < runs; ++i) {
        const double start = bench::seconds();
        if (!run(huge))
            return 1;
        times.push_back(bench::seconds() - start);
    }
    bench::report("ms_per_run", bench::median(times) * 1e3);
}
