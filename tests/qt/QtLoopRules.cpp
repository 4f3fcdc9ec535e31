// The loop's rules on the Qt backend, offscreen and on the real clock: time passes by
// sleeping, and the error box runs our loop until it is closed.
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <thread>

#include "LoopRules.h"
#include "QtFixture.h"

namespace {

void closeModalBox()
{
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->button(QMessageBox::Ok)->click();
}

// A box that stops our loop would never close by the test's hand: the watchdog closes it, so
// the test fails by its assertions instead of hanging.
struct QtUnderTest {
    QtBackend backend;
    QTimer watchdog;
};

LoopBackendMaker qt()
{
    return {
        "Qt",
        [] {
            qtApplication();
            auto underTest = std::make_shared<QtUnderTest>();
            QObject::connect(&underTest->watchdog, &QTimer::timeout, closeModalBox);
            underTest->watchdog.start(5000);
            return std::shared_ptr<Backend>(underTest, &underTest->backend);
        },
        [](Backend&, Milliseconds duration) { std::this_thread::sleep_for(duration); },
        LoopBackendMaker::ErrorBox::RunsTheLoop,
        closeModalBox,
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Qt, LoopRules, ::testing::Values(qt()));
