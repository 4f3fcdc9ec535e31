// The plain Qt peer of appending to the event log: a shown QListWidget with uniform item
// sizes, one addItem per line, then processEvents; then processEvents after each further
// line, with the list at its top and scrolled to its end. Prints the figures of
// common/AppendRun.h.
#include <QApplication>
#include <QListWidget>
#include <QString>
#include <vector>

#include "common/AppendRun.h"

int main(int argc, char** argv)
{
    const long lines = bench::sizeArgument(argc, argv, 1, 100'000);
    QApplication qt(argc, argv);
    QListWidget list;
    list.setUniformItemSizes(true);
    list.resize(688, 379);
    list.show();
    std::vector<QString> texts;
    for (long i = 0; i < bench::LogLineCycle; ++i)
        texts.push_back(QString::fromStdString(bench::logLine(i)));
    bench::measureAppend(
        lines, bench::sizeArgument(argc, argv, 2, bench::TimedAdds),
        [&](long i) { list.addItem(bench::fresh(texts[static_cast<std::size_t>(i)])); },
        [] { QCoreApplication::processEvents(); }, [&] { list.scrollToBottom(); });
}
