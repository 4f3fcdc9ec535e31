// The plain Qt peer of a flood of posted messages: N events posted to an object with
// QCoreApplication::postEvent, then processEvents until its event() has seen them all.
// Prints ns_per_message (posting included).
#include <QApplication>
#include <QEvent>

#include "common/Figures.h"

namespace {

class Counter : public QObject {
public:
    long events = 0;

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++events;
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const long messages = bench::sizeArgument(argc, argv, 1, 1'000'000);
    QApplication qt(argc, argv);
    Counter counter;
    QCoreApplication::processEvents();

    const double start = bench::seconds();
    for (long i = 0; i < messages; ++i)
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    while (counter.events < messages)
        QCoreApplication::processEvents();
    const double elapsed = bench::seconds() - start;
    bench::report("ns_per_message", elapsed * 1e9 / static_cast<double>(messages));
}
