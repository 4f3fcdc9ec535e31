// The plain Qt peer of appending to the event log: a QStringListModel shown in a QListView
// with uniform item sizes, one row inserted and set per line, then processEvents; then
// processEvents after each further line, with the list at its top and scrolled to its end.
// Prints the figures of common/AppendRun.h.
#include <QApplication>
#include <QListView>
#include <QString>
#include <QStringListModel>
#include <vector>

#include "common/AppendRun.h"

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
    for (long i = 0; i < bench::LogLineCycle; ++i)
        texts.push_back(QString::fromStdString(bench::logLine(i)));
    bench::measureAppend(
        lines, bench::sizeArgument(argc, argv, 2, bench::TimedAdds),
        [&](long i) { append(model, bench::fresh(texts[static_cast<std::size_t>(i)])); },
        [] { QCoreApplication::processEvents(); }, [&] { view.scrollToBottom(); });
}
