// The plain Qt peer of appending to the event log: a QStringListModel shown in a QListView
// with uniform item sizes, one row inserted and set per line, then processEvents; then
// processEvents after each further line. Prints ns_per_line, bytes_per_line and
// ns_pump_after_add.
#include <QApplication>
#include <QListView>
#include <QString>
#include <QStringListModel>
#include <vector>

#include "common/Figures.h"
#include "common/LogLines.h"

namespace {

void append(QStringListModel& model, const QString& text)
{
    const int row = model.rowCount();
    model.insertRows(row, 1);
    model.setData(model.index(row), text);
}

} // namespace

int main(int argc, char** argv)
{
    const long lines = bench::sizeArgument(argc, argv, 1, 100'000);
    QApplication qt(argc, argv);
    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(688, 379);
    view.show();
    std::vector<QString> texts;
    for (long i = 0; i < 1000; ++i)
        texts.push_back(QString::fromStdString(bench::logLine(i)));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    const double before = bench::residentBytes();
    const double start = bench::seconds();
    for (long i = 0; i < lines; ++i)
        append(model, bench::fresh(texts[static_cast<std::size_t>(i % 1000)]));
    QCoreApplication::processEvents();
    const double elapsed = bench::seconds() - start;
    const double grown = bench::residentBytes() - before;

    std::vector<double> pumps;
    for (int i = 0; i < 7; ++i) {
        append(model, texts[static_cast<std::size_t>(i)]);
        const double pumpStart = bench::seconds();
        QCoreApplication::processEvents();
        pumps.push_back(bench::seconds() - pumpStart);
    }
    bench::report("ns_per_line", elapsed * 1e9 / static_cast<double>(lines));
    bench::report("bytes_per_line", grown / static_cast<double>(lines));
    bench::report("ns_pump_after_add", bench::median(pumps) * 1e9);
}
