// Function1 as the program runs it: a Timer1 tick through the real form on the headless
// backend, the check box off, so a run is its buffer and its computation. One run first
// (the kernel may still be assembling huge pages), then a few timed. Prints ms_per_run
// (median).
#include <vector>

#include "app/TApplication.h"
#include "backend_headless/HeadlessBackend.h"
#include "common/Figures.h"
#include "program/VantrelUnit.h"

int main(int argc, char** argv)
{
    const long runs = bench::sizeArgument(argc, argv, 1, 5);
    HeadlessBackend backend;
    TApplication application(backend);
    application.CreateForm(Form1);
    Form1->CheckBox1->Checked = false;
    Form1->Timer1Timer(Form1->Timer1);

    std::vector<double> times;
    for (long i = 0; i < runs; ++i) {
        const double start = bench::seconds();
        Form1->Timer1Timer(Form1->Timer1);
        times.push_back(bench::seconds() - start);
    }
    bench::report("ms_per_run", bench::median(times) * 1e3);
    Form1 = nullptr; // the application destroys the form
}
