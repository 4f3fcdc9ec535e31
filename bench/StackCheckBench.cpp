// The stack check against the wait loop it sits in. A waiting run makes one pump call per
// pass, and every message step of that call first asks whether the stack is below the
// reserve; this times that question against a whole pass (ProcessMessages on an empty
// queue with the heartbeat armed, on the headless backend, the cheapest pass there is),
// alternating in blocks in the same run, and reports the check's share of a pass
// (check_share_pct) besides both times in nanoseconds.
#include <benchmark/benchmark.h>

#include <chrono>

#include "HeadlessBackend.h"
#include "components/TTimer.h"
#include "loop/TApplication.h"

namespace {

void BM_StackCheckShareOfAWaitLoopPass(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int Block = 4096;
    HeadlessBackend backend;
    TApplication application(backend);
    auto* heartbeat = new TTimer(&application); // armed, never due: the clock stands still
    heartbeat->Interval = 100;
    heartbeat->OnTimer = [](TObject*) {};

    Clock::duration passes{};
    Clock::duration checks{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < Block; i++)
            application.ProcessMessages();
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < Block; i++)
            benchmark::DoNotOptimize(application.StackLow());
        const Clock::time_point end = Clock::now();
        passes += middle - start;
        checks += end - middle;
    }
    const double count = static_cast<double>(state.iterations()) * Block;
    const auto nanoseconds = [count](Clock::duration total) {
        return std::chrono::duration<double, std::nano>(total).count() / count;
    };
    state.counters["pass_ns"] = nanoseconds(passes);
    state.counters["check_ns"] = nanoseconds(checks);
    state.counters["check_share_pct"] = 100.0 * nanoseconds(checks) / nanoseconds(passes);
}
BENCHMARK(BM_StackCheckShareOfAWaitLoopPass);

} // namespace
