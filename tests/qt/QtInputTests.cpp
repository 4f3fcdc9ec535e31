// Input on the real widgets becomes messages in our queue and nothing else: no handler
// runs and no component changes inside Qt's callbacks; both happen when our loop takes the
// message, after Qt's poll or wait has delivered the input.
#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "QtFixture.h"
#include "components/TButton.h"
#include "components/TCheckBox.h"

namespace {

using QtInput = QtFixture;

struct Posted {
    MessageKind kind;
    MessageTarget* target;
    bool checked;
    int left;
    int top;
    int width;
    int height;
    bool operator==(const Posted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Posted& p)
{
    return out << "{kind " << static_cast<int>(p.kind) << ", target " << p.target << ", checked "
               << p.checked << ", " << p.left << "," << p.top << " " << p.width << "x" << p.height
               << "}";
}

// A key pressed and released on the widget, which has the focus.
void pressKey(QWidget* widget, Qt::Key key)
{
    widget->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

std::vector<Posted> drainPosted(MessageQueue& queue)
{
    std::vector<Posted> posted;
    while (queue.hasPosted()) {
        const Message m = queue.take()->message;
        posted.push_back({m.kind, m.target, m.checked, m.left, m.top, m.width, m.height});
    }
    return posted;
}

TEST_F(QtInput, EachKindOfInputIsPostedAsOneMessageAndChangesNothingYet)
{
    TForm* form = newForm(400, 300);
    auto* button = place<TButton>(form, 10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    auto* checkBox = place<TCheckBox>(form, 10, 40, 150, 17);
    auto* checkWidget = static_cast<QCheckBox*>(widgetOf(checkBox));

    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<Posted> expected;
    };
    const std::vector<Case> cases = {
        {"button clicked",
         [&] { static_cast<QPushButton*>(widgetOf(button))->click(); },
         {{MessageKind::Click, button, false, 0, 0, 0, 0}}},
        {"Enter on the focused button",
         [&] { pressKey(widgetOf(button), Qt::Key_Return); },
         {{MessageKind::Click, button, false, 0, 0, 0, 0}}},
        {"keypad Enter on the focused button",
         [&] { pressKey(widgetOf(button), Qt::Key_Enter); },
         {{MessageKind::Click, button, false, 0, 0, 0, 0}}},
        {"Space on the focused button",
         [&] { pressKey(widgetOf(button), Qt::Key_Space); },
         {{MessageKind::Click, button, false, 0, 0, 0, 0}}},
        {"check box clicked",
         [&] { checkWidget->click(); },
         {{MessageKind::Toggle, checkBox, true, 0, 0, 0, 0}}},
        {"check box toggled by a screen reader's action, which is no click",
         [&] {
             QAccessible::queryAccessibleInterface(checkWidget)
                 ->actionInterface()
                 ->doAction(QAccessibleActionInterface::toggleAction());
         },
         {{MessageKind::Toggle, checkBox, true, 0, 0, 0, 0}}},
        {"Space on the focused check box",
         [&] {
             checkWidget->setFocus();
             pressKey(checkWidget, Qt::Key_Space);
         },
         {{MessageKind::Toggle, checkBox, true, 0, 0, 0, 0}}},
        {"close box",
         [&] { widgetOf(form)->close(); },
         {{MessageKind::Close, form, false, 0, 0, 0, 0}}},
        {"window resized",
         [&] { widgetOf(form)->resize(500, 320); },
         {{MessageKind::Bounds, form, false, 100, 100, 500, 320}}},
        {"window moved",
         [&] { widgetOf(form)->move(150, 120); },
         {{MessageKind::Bounds, form, false, 150, 120, 400, 300}}},
        {"Checked set by the program", [&] { checkBox->Checked = true; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checkWidget->setChecked(false);
        checkBox->Checked = false;
        widgetOf(form)->resize(400, 300);
        widgetOf(form)->move(100, 100);
        application.ProcessMessages();

        c.act();
        QCoreApplication::processEvents();

        EXPECT_EQ(drainPosted(application.queue()), c.expected);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(form->ClientWidth(), 400);
        EXPECT_TRUE(widgetOf(form)->isVisible());
    }
    // The toggle reaches the component only through the loop, and mirroring it back
    // posts nothing.
    checkBox->Checked = false;
    checkWidget->click();
    EXPECT_FALSE(checkBox->Checked);
    application.ProcessMessages();
    EXPECT_TRUE(checkBox->Checked);
    EXPECT_TRUE(checkWidget->isChecked());
    EXPECT_FALSE(application.queue().hasPosted());
}

TEST_F(QtInput, AClickDuringTheWaitRunsItsHandlerWhenTheLoopTakesIt)
{
    TForm* form = newForm(200, 100);
    auto* button = place<TButton>(form, 10, 10, 75, 25);
    auto* pushButton = static_cast<QPushButton*>(widgetOf(button));
    int handled = 0;
    button->OnClick = [&handled](TObject*) { ++handled; };
    int handledInsideQt = -1;
    bool postedInsideQt = false;
    // Connected after the peer, so it sees what the peer's callback left behind.
    QObject::connect(pushButton, &QPushButton::clicked, [&] {
        handledInsideQt = handled;
        postedInsideQt = application.queue().hasPosted();
    });
    application.ProcessMessages();
    // No timer is armed, so the loop blocks in Qt's wait until this click arrives.
    QTimer::singleShot(50, pushButton, [pushButton] { pushButton->click(); });

    QElapsedTimer elapsed;
    elapsed.start();
    while (handled == 0 && elapsed.elapsed() < 10'000)
        application.HandleMessage();

    EXPECT_EQ(handledInsideQt, 0);
    EXPECT_TRUE(postedInsideQt);
    EXPECT_EQ(handled, 1);
}

// A click the window system stamped while the loop was not collecting input (a handler that
// computed without pumping) was made then; a stamp from before the loop last collected input
// is from another clock, and a click that no event brought has no stamp.
TEST_F(QtInput, InputCarriesTheMomentTheWindowSystemStampedIt)
{
    TForm* form = newForm(400, 300);
    auto* button = place<TButton>(form, 10, 10, 75, 25);
    QWidget* widget = widgetOf(button);
    const auto milliseconds = [] {
        return static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    };
    const auto clickStamped = [&](unsigned long stamp) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(
                type, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            event.setTimestamp(stamp);
            QCoreApplication::sendEvent(widget, &event);
        }
    };
    const auto takeMade = [&] {
        EXPECT_TRUE(Application->queue().hasPosted());
        return Application->queue().take()->message.made;
    };
    QCoreApplication::processEvents();
    Application->queue().take(); // what showing the form posted

    // The loop last collected input 400 ms ago; the click came 300 ms ago.
    backend.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    backend.poll();
    clickStamped(milliseconds() - 300);
    const std::optional<SteadyTime> made = takeMade();
    ASSERT_TRUE(made.has_value());
    const auto age =
        std::chrono::duration_cast<std::chrono::milliseconds>(backend.clock().steadyNow() - *made);
    EXPECT_GE(age.count(), 299);
    EXPECT_LT(age.count(), 350);

    backend.poll();
    clickStamped(milliseconds() - 5'000);
    EXPECT_EQ(takeMade(), std::nullopt) << "older than the loop's last collection";

    clickStamped(milliseconds());
    static_cast<QPushButton*>(widget)->click();
    EXPECT_TRUE(takeMade().has_value());
    EXPECT_EQ(takeMade(), std::nullopt) << "no event brought the second click";
}

} // namespace
