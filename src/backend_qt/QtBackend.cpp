#include "QtBackend.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "QtControlPeers.h"
#include "QtFormPeer.h"
#include "QtListBoxPeer.h"
#include "components/TButton.h"
#include "components/TCheckBox.h"
#include "components/TForm.h"
#include "components/TLabel.h"
#include "components/TListBox.h"
#include "components/TPanel.h"
#include "loop/TApplication.h"

namespace {

std::unique_ptr<QtPeer> newPeer(TControl& control)
{
    if (auto* form = dynamic_cast<TForm*>(&control))
        return std::make_unique<QtFormPeer>(*form);
    if (auto* panel = dynamic_cast<TPanel*>(&control))
        return std::make_unique<QtPanelPeer>(*panel);
    if (auto* label = dynamic_cast<TLabel*>(&control))
        return std::make_unique<QtLabelPeer>(*label);
    if (auto* button = dynamic_cast<TButton*>(&control))
        return std::make_unique<QtButtonPeer>(*button);
    if (auto* checkBox = dynamic_cast<TCheckBox*>(&control))
        return std::make_unique<QtCheckBoxPeer>(*checkBox);
    if (auto* listBox = dynamic_cast<TListBox*>(&control))
        return std::make_unique<QtListBoxPeer>(*listBox);
    throw std::logic_error("no Qt peer for the control " + control.Name);
}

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

QtBackend::QtBackend()
{
    // Metric-compatible with the form's font, so every caption fits its stored box.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    wakeUp_.setSingleShot(true);
    wakeUp_.setTimerType(Qt::PreciseTimer);
}

std::unique_ptr<Peer> QtBackend::createPeer(TControl& control)
{
    std::unique_ptr<QtPeer> peer = newPeer(control);
    peer->mirrorAll();
    return peer;
}

void QtBackend::poll()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::waitUntil(std::optional<SteadyTime> deadline)
{
    if (deadline) {
        const SteadyTime remaining = *deadline - clock_.steadyNow();
        if (remaining <= SteadyTime::zero())
            return;
        // Rounded up: waking before the deadline would only come back here.
        const auto milliseconds = std::chrono::ceil<Milliseconds>(remaining).count();
        wakeUp_.start(static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, INT_MAX)));
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wakeUp_.stop();
}

void QtBackend::showErrorBox(const AnsiString& caption, const AnsiString& text)
{
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, toQString(caption), toQString(text), QMessageBox::Ok,
                    previous);
    box.setWindowModality(Qt::ApplicationModal);
    widenForCaption(box);
    box.show();
    while (box.isVisible())
        Application->HandleMessage();
    if (previous)
        previous->activateWindow();
}
