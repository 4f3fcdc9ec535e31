#include "QtErrorBox.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include "QtPeer.h"
#include "WindowSizeHints.h"
#include "loop/MessageLoop.h"

namespace {

// A short text makes a box so narrow that the window manager cuts its caption. A spacer row
// keeps it wide enough for the caption in a bold title font beside the frame's icon and
// buttons, which take about six text lines' height.
void widenForCaption(QMessageBox& box)
{
    auto* layout = qobject_cast<QGridLayout*>(box.layout());
    if (layout == nullptr)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

} // namespace

void runErrorBox(const AnsiString& caption, const AnsiString& text, MessageLoop& loop)
{
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, toQString(caption), toQString(text), QMessageBox::Ok,
                    previous);
    box.setWindowModality(Qt::ApplicationModal);
    widenForCaption(box);
    keepSizeHintsSound(box);
    box.show();
    while (box.isVisible())
        loop.handleMessage();
    if (previous)
        previous->activateWindow();
}
