// The error box: a critical message box under the given caption with one OK button. While
// it is open our loop keeps dispatching (timers tick), and when it closes the window that
// was active before is active again.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include "QtFixture.h"
#include "components/TTimer.h"

namespace {

using QtErrorBox = QtFixture;

TEST_F(QtErrorBox, TimersTickWhileTheBoxIsOpenAndTheWindowIsActiveAgainAfterIt)
{
    TForm* form = newForm(200, 100);
    widgetOf(form)->activateWindow();
    application.ProcessMessages();
    ASSERT_EQ(QApplication::activeWindow(), widgetOf(form));

    struct Seen {
        QMessageBox::Icon icon;
        QString title, text;
        QMessageBox::StandardButtons buttons;
    };
    Seen seen{};
    int ticks = 0;
    auto* timer = new TTimer(&application);
    timer->Interval = 10;
    // Only a tick dispatched while the box is open can close it.
    timer->OnTimer = [&](TObject*) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || ++ticks < 3)
            return;
        seen = {box->icon(), box->windowTitle(), box->text(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
    };

    // A box that stops our loop would never close on its own; fail instead of hanging.
    QTimer::singleShot(10'000, &qt, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });

    backend.showErrorBox("Vantrel Problem", "Cannot create file 20260101_120000.log");

    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.title, "Vantrel Problem");
    EXPECT_EQ(seen.text, "Cannot create file 20260101_120000.log");
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    application.ProcessMessages();
    EXPECT_EQ(QApplication::activeWindow(), widgetOf(form));
}

TEST_F(QtErrorBox, TheBoxIsWideEnoughForItsWholeCaptionWhateverTheLengthOfItsText)
{
    const char* caption = "Vantrel Problem";
    for (const char* text :
         {"External exception", "x", "Cannot create file 20260101_120000.log. Permission denied"}) {
        SCOPED_TRACE(text);
        int width = 0;
        int needed = 0;
        QTimer::singleShot(0, &qt, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            // The caption in a bold title font beside the frame's icon and three buttons,
            // each about a text line square.
            QFont title = box->font();
            title.setBold(true);
            const QFontMetrics metrics(title);
            needed = metrics.horizontalAdvance(caption) + 4 * metrics.height();
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        backend.showErrorBox(caption, text);
        ASSERT_GT(needed, 0) << "no box was shown";
        EXPECT_GE(width, needed);
    }
}

} // namespace
