// One run of Function1 through the real form, timed in the same process against the two
// runs it is judged by: the same loop on memory that is already faulted in (the compute
// limit: nothing left to gain from the buffer) and a plain new[] buffer that pays a page
// fault for every 4 KiB page. Each reports its time per run as a multiple of the compute
// limit (x_limit_real, x_limit_cpu).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "HeadlessBackend.h"
#include "VantrelUnit.h"
#include "loop/TApplication.h"
#include "memory/LargeBuffer.h"

namespace {

constexpr std::int32_t Elements = 67108864;
constexpr std::size_t BufferBytes = Elements * sizeof(std::int32_t);
constexpr int Runs = 10;

// The computation of Function1 without the check box and the pump call.
void fill(std::int32_t* data)
{
    for (std::int32_t i = 0; i < Elements; i++) {
        const auto square = static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(i);
        data[i] = static_cast<std::int32_t>(square) / 123;
    }
}

// Keeps every store of fill() alive: the buffer escapes and memory is read afterwards.
void keep(std::int32_t* data)
{
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
}

// Bytes of [begin, begin + bytes) that the kernel backs with transparent huge pages.
std::uint64_t hugePageBytes(const void* begin, std::size_t bytes)
{
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t last = first + bytes;
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    std::uint64_t total = 0;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from < last && to > first;
        } else if (inside && line.starts_with("AnonHugePages:")) {
            total += std::stoull(line.substr(14)) * 1024;
        }
    }
    return total;
}

// Real and CPU (process, so the kernel's page faults and zeroing count) time per run of a
// benchmark's loop; CPU time is the steadier of the two on a shared machine.
struct PerRun {
    double real = 0;
    double cpu = 0;
};

class Stopwatch {
public:
    PerRun perRun(benchmark::IterationCount runs) const
    {
        const std::chrono::duration<double> real = std::chrono::steady_clock::now() - realStart_;
        const double cpu = static_cast<double>(std::clock() - cpuStart_) / CLOCKS_PER_SEC;
        return {real.count() / static_cast<double>(runs), cpu / static_cast<double>(runs)};
    }

private:
    std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
    std::clock_t cpuStart_ = std::clock();
};

// Set by ComputeLimit, which runs before the benchmarks that report their ratios to it.
PerRun computeLimit;

void reportRatios(benchmark::State& state, const PerRun& run)
{
    if (computeLimit.real == 0)
        return; // the compute limit was filtered out
    state.counters["x_limit_real"] = run.real / computeLimit.real;
    state.counters["x_limit_cpu"] = run.cpu / computeLimit.cpu;
}

void ComputeLimit(benchmark::State& state)
{
    LargeBuffer buffer(BufferBytes);
    auto* data = static_cast<std::int32_t*>(buffer.data());
    std::memset(data, 0, BufferBytes); // every page faulted in before the clock runs
    keep(data);
    const Stopwatch watch;
    for (auto _ : state) {
        fill(data);
        keep(data);
    }
    computeLimit = watch.perRun(state.iterations());
    state.counters["huge_pages_MiB"] = static_cast<double>(hugePageBytes(data, BufferBytes) >> 20);
}

// The program's form on a headless application; a tick runs Function1 as Timer1 would.
class Program {
public:
    Program()
    {
        application_.Title = "Vantrel Problem";
        application_.CreateForm(Form1);
        Form1->CheckBox1->Checked = false; // no pump calls: the run is all computation
    }
    ~Program() { Form1 = nullptr; } // the application destroys the form

    void tick() { Form1->Timer1Timer(Form1->Timer1); }

private:
    HeadlessBackend backend_;
    TApplication application_{backend_};
};

// The first run of the process, which may have to wait for the kernel to assemble huge pages.
void Function1FirstRun(benchmark::State& state)
{
    Program program;
    for (auto _ : state)
        program.tick();
}

void Function1(benchmark::State& state)
{
    Program program;
    program.tick(); // the target holds after the first run

    const Stopwatch watch;
    for (auto _ : state)
        program.tick();
    reportRatios(state, watch.perRun(state.iterations()));

    std::uint64_t hugeBytes = 0;
    LargeBuffer::OnRelease = [&hugeBytes](const LargeBuffer& buffer) {
        hugeBytes = hugePageBytes(buffer.data(), buffer.size());
    };
    program.tick();
    LargeBuffer::OnRelease = nullptr;
    state.counters["huge_pages_MiB"] = static_cast<double>(hugeBytes >> 20);
}

void NaiveNew(benchmark::State& state)
{
    const Stopwatch watch;
    for (auto _ : state) {
        auto* data = new std::int32_t[Elements];
        fill(data);
        keep(data);
        delete[] data;
    }
    reportRatios(state, watch.perRun(state.iterations()));
}

BENCHMARK(Function1FirstRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ComputeLimit)->Iterations(Runs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Function1)->Iterations(Runs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NaiveNew)->Iterations(Runs)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
