// The plain Qt peer of one pump call on an empty queue: QCoreApplication::processEvents().
// Prints ns_per_call.
#include <QApplication>

#include "common/Figures.h"

int main(int argc, char** argv)
{
    const long calls = bench::sizeArgument(argc, argv, 1, 1'000'000);
    QApplication qt(argc, argv);
    QCoreApplication::processEvents();

    const double start = bench::seconds();
    for (long i = 0; i < calls; ++i)
        QCoreApplication::processEvents();
    bench::report("ns_per_call", (bench::seconds() - start) * 1e9 / static_cast<double>(calls));
}
