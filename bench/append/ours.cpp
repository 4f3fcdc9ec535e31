// Appending N lines to the program's event log with its window shown, then one pump call
// that brings the window up to date; then one pump call after each further line. Prints
// ns_per_line (the appends and that pump call), bytes_per_line (resident memory) and
// ns_pump_after_add (median of a few).
#include <QApplication>
#include <string>
#include <vector>

#include "QtBackend.h"
#include "VantrelUnit.h"
#include "common/Figures.h"
#include "common/LogLines.h"
#include "loop/TApplication.h"

int main(int argc, char** argv)
{
    const long lines = bench::sizeArgument(argc, argv, 1, 100'000);
    QApplication qt(argc, argv);
    QtBackend backend;
    TApplication application(backend);
    application.CreateForm(Form1);
    Form1->Timer3->Enabled = false; // the list alone: no heartbeat
    Form1->Show();
    TStrings& log = *Form1->ListBox1->Items;
    std::vector<std::string> texts;
    for (long i = 0; i < 1000; ++i)
        texts.push_back(bench::logLine(i));
    for (int i = 0; i < 20; ++i) // the window is mapped and painted before the clock runs
        application.ProcessMessages();

    const double before = bench::residentBytes();
    const double start = bench::seconds();
    for (long i = 0; i < lines; ++i)
        log.Add(texts[static_cast<std::size_t>(i % 1000)]);
    application.ProcessMessages();
    const double elapsed = bench::seconds() - start;
    const double grown = bench::residentBytes() - before;

    std::vector<double> pumps;
    for (int i = 0; i < 7; ++i) {
        log.Add(texts[static_cast<std::size_t>(i)]);
        const double pumpStart = bench::seconds();
        application.ProcessMessages();
        pumps.push_back(bench::seconds() - pumpStart);
    }
    bench::report("ns_per_line", elapsed * 1e9 / static_cast<double>(lines));
    bench::report("bytes_per_line", grown / static_cast<double>(lines));
    bench::report("ns_pump_after_add", bench::median(pumps) * 1e9);
    Form1 = nullptr; // the application destroys the form
}
