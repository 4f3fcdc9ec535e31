// One message pump call on an empty queue: ProcessMessages on the Qt backend, which asks Qt
// for input once and finds nothing. Prints ns_per_call.
#include <QApplication>

#include "app/TApplication.h"
#include "backend_qt/QtBackend.h"
#include "common/Figures.h"

int main(int argc, char** argv)
{
    const long calls = bench::sizeArgument(argc, argv, 1, 1'000'000);
    QApplication qt(argc, argv);
    QtBackend backend;
    TApplication application(backend);
    application.ProcessMessages(); // whatever start-up left is handled before the clock runs

    const double start = bench::seconds();
    for (long i = 0; i < calls; ++i)
        application.ProcessMessages();
    bench::report("ns_per_call", (bench::seconds() - start) * 1e9 / static_cast<double>(calls));
}
