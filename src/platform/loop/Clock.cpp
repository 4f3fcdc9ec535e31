#include "Clock.h"

#include <ctime>
#include <thread>

SteadyTime RealClock::steadyNow()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

LocalTime RealClock::localNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::int64_t utcMs =
        std::chrono::duration_cast<Milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return LocalTime{utcMs + static_cast<std::int64_t>(local.tm_gmtoff) * 1000};
}

void RealClock::sleep(Milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

LocalTime VirtualClock::localNow()
{
    return LocalTime{start_.milliseconds +
                     std::chrono::duration_cast<Milliseconds>(elapsed_).count()};
}
