// Appending N lines to the program's event log with its window shown, then one pump call
// that brings the window up to date; then one pump call after each further line, with the
// list at its top and scrolled to its end. Prints the figures of common/AppendRun.h.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <string>
#include <vector>

#include "app/TApplication.h"
#include "backend_qt/QtBackend.h"
#include "backend_qt/QtPeer.h"
#include "common/AppendRun.h"
#include "desktop/ProcessStart.h"
#include "program/VantrelUnit.h"

int main(int argc, char** argv)
{
    const long lines = bench::sizeArgument(argc, argv, 1, 100'000);
    sendImagesThroughConnection(); // as the program does
    QApplication qt(argc, argv);
    QtBackend backend;
    TApplication application(backend);
    application.CreateForm(Form1);
    Form1->Timer3->Enabled = false; // the list alone: no heartbeat
    Form1->Show();
    TStrings& log = *Form1->ListBox1->Items;
    std::vector<std::string> texts;
    for (long i = 0; i < bench::LogLineCycle; ++i)
        texts.push_back(bench::logLine(i));
    QScrollBar& bar =
        *static_cast<QAbstractScrollArea*>(QtPeer::widgetOf(*Form1->ListBox1))->verticalScrollBar();
    bench::measureAppend(
        lines, bench::sizeArgument(argc, argv, 2, bench::TimedAdds),
        [&](long i) { log.Add(texts[static_cast<std::size_t>(i)]); },
        [&] { application.ProcessMessages(); }, [&] { bar.setValue(bar.maximum()); });
    Form1 = nullptr; // the application destroys the form
}
