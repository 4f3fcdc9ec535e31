// The stack check in the wait loop. A waiting run's pass is one pump call, and every
// message step of it first asks whether the stack is below the reserve. Times the pass
// (ProcessMessages on an empty queue on the Qt backend, as in pump/) and that question
// alone, in alternating blocks, and prints ns_per_pass, ns_per_check and check_share_pct.
// The check has no peer in Qt, so the pass it sits in is its measure.
#include <QApplication>

#include "app/TApplication.h"
#include "backend_qt/QtBackend.h"
#include "common/Figures.h"

int main(int argc, char** argv)
{
    const long calls = bench::sizeArgument(argc, argv, 1, 1'000'000);
    constexpr long Block = 1000;
    QApplication qt(argc, argv);
    QtBackend backend;
    TApplication application(backend);
    application.ProcessMessages(); // whatever start-up left is handled before the clock runs

    double passes = 0;
    double checks = 0;
    for (long done = 0; done < calls; done += Block) {
        const double start = bench::seconds();
        for (long i = 0; i < Block; ++i)
            application.ProcessMessages();
        const double middle = bench::seconds();
        for (long i = 0; i < Block; ++i) {
            const bool low = application.stackLow();
            asm volatile("" : : "r"(low)); // keeps every check
        }
        checks += bench::seconds() - middle;
        passes += middle - start;
    }
    const double count = static_cast<double>((calls + Block - 1) / Block * Block);
    bench::report("ns_per_pass", passes * 1e9 / count);
    bench::report("ns_per_check", checks * 1e9 / count);
    bench::report("check_share_pct", 100 * checks / passes);
}
