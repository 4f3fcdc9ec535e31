// A flood of posted messages: N clicks posted to a button, then one pump call that
// dispatches them all to its OnClick handler. Prints ns_per_message (posting included).
#include <QApplication>

#include "app/TApplication.h"
#include "backend_qt/QtBackend.h"
#include "common/Figures.h"
#include "components/TButton.h"

int main(int argc, char** argv)
{
    const long messages = bench::sizeArgument(argc, argv, 1, 1'000'000);
    QApplication qt(argc, argv);
    QtBackend backend;
    TApplication application(backend);
    auto* button = new TButton(&application);
    long clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    application.ProcessMessages();

    const double start = bench::seconds();
    for (long i = 0; i < messages; ++i)
        application.queue().post({MessageKind::Click, button});
    application.ProcessMessages();
    const double elapsed = bench::seconds() - start;
    if (clicks != messages)
        return 1;
    bench::report("ns_per_message", elapsed * 1e9 / static_cast<double>(messages));
}
