// Timer accuracy: a 100 ms TTimer on the Qt backend's main loop, idle otherwise, for the
// given number of seconds. Prints ticks, ms_late_p50, ms_late_p99 and ms_drift.
#include <QApplication>
#include <vector>

#include "app/TApplication.h"
#include "backend_qt/QtBackend.h"
#include "common/TimerAccuracy.h"
#include "components/TTimer.h"

int main(int argc, char** argv)
{
    const double duration = static_cast<double>(bench::sizeArgument(argc, argv, 1, 60));
    QApplication qt(argc, argv);
    QtBackend backend;
    TApplication application(backend);
    std::vector<double> ticks;
    ticks.reserve(100'000);
    auto* timer = new TTimer(&application);
    timer->Enabled = false;
    timer->Interval = 100;
    timer->OnTimer = [&ticks](TObject*) { ticks.push_back(bench::seconds()); };
    application.ProcessMessages();

    const double started = bench::seconds();
    timer->Enabled = true;
    // Ends the run a quarter period after the last slot, as the peers' runs end.
    auto* end = new TTimer(&application);
    end->Interval = static_cast<unsigned>(duration * 1000 + 25);
    end->OnTimer = [&application](TObject*) { application.Terminate(); };
    application.Run();
    bench::reportTimerAccuracy(started, 0.1, ticks);
}
