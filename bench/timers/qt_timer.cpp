// The plain Qt peer of timer accuracy: a 100 ms QTimer of the given type ("precise" or
// "coarse") on Qt's event loop, idle otherwise, for the given number of seconds. Prints
// ticks, ms_late_p50, ms_late_p99 and ms_drift.
#include <QApplication>
#include <QTimer>
#include <cstring>
#include <vector>

#include "common/TimerAccuracy.h"

int main(int argc, char** argv)
{
    const double duration = static_cast<double>(bench::sizeArgument(argc, argv, 1, 60));
    const bool precise = argc > 2 && std::strcmp(argv[2], "precise") == 0;
    QApplication qt(argc, argv);
    std::vector<double> ticks;
    ticks.reserve(100'000);
    QTimer timer;
    timer.setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ticks.push_back(bench::seconds()); });
    QCoreApplication::processEvents();

    const double started = bench::seconds();
    timer.start();
    QTimer::singleShot(static_cast<int>(duration * 1000 + 25), Qt::PreciseTimer, &qt,
                       &QCoreApplication::quit);
    QApplication::exec();
    bench::reportTimerAccuracy(started, 0.1, ticks);
}
