#include "QtFormPeer.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "WindowSizeHints.h"
#include "form/TForm.h"
#include "loop/MessageQueue.h"

namespace {

class FormWindow final : public QWidget {
public:
    FormWindow(TForm& form, MessageQueue& queue) : form_(form), queue_(queue) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The form decides what closing means; the window stays until it is destroyed.
        event->ignore();
        queue_.post({MessageKind::Close, &form_});
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        postBounds();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        postBounds();
    }

private:
    void postBounds()
    {
        // Bounds the form already has need no message; this also keeps the echoes of our
        // own mirroring from coming back as input.
        const QPoint frame = pos();
        const QSize client = size();
        if (frame == QPoint(form_.Left, form_.Top) &&
            client == QSize(form_.ClientWidth(), form_.ClientHeight()))
            return;
        queue_.post({MessageKind::Bounds, &form_, false, frame.x(), frame.y(), client.width(),
                     client.height()});
    }

    TForm& form_;
    MessageQueue& queue_;
};

// The form's font at its character height, in the family that stands in for its name where
// the backend substitutes one. Naming the stand-in itself spares the font database a search
// for the fallbacks of a family the system lacks, which costs as much as loading the font.
QFont toQFont(const TFont& font)
{
    QFont qfont(QFont::substitute(toQString(font.Name)));
    // The form stores the character height negated, in pixels at 96 DPI.
    qfont.setPixelSize(std::max(1, std::abs(font.Height)));
    // Whole-pixel advances per glyph, as the stored layout was measured.
    qfont.setHintingPreference(QFont::PreferFullHinting);
    return qfont;
}

} // namespace

QtFormPeer::QtFormPeer(TForm& form, MessageQueue& queue)
    : QtPeer(form, new FormWindow(form, queue)), form_(form)
{
    widget()->setFont(toQFont(form.Font));
}

void QtFormPeer::changed(Aspect aspect)
{
    QWidget* window = widget();
    switch (aspect) {
    case Aspect::Bounds:
        window->resize(std::max(0, form_.ClientWidth()), std::max(0, form_.ClientHeight()));
        place();
        break;
    case Aspect::Caption:
        window->setWindowTitle(toQString(form_.Caption.get()));
        break;
    case Aspect::Visible:
        if (form_.Visible)
            show();
        else
            window->hide();
        break;
    case Aspect::Focus:
        focusActiveControl();
        break;
    default:
        break;
    }
}

void QtFormPeer::place()
{
    QWidget* window = widget();
    const QPoint wanted(form_.Left, form_.Top);
    const QScreen* screen = QGuiApplication::screenAt(wanted);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window->move(wanted);
        return;
    }
    // The window manager's frame is known only once the window is shown; until then the
    // form's own frame stands in for it, whichever is larger.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize outer =
        window->size() + frame.expandedTo(QSize(TForm::FrameWidth, TForm::FrameHeight));
    // Available area and window are both in device-independent pixels, so this holds at
    // every scale. Right and bottom go first: a window larger than the area keeps its top
    // left corner, and with it the caption, in view.
    const QRect area = screen->availableGeometry();
    const int left = std::max(area.left(), std::min(wanted.x(), area.right() + 1 - outer.width()));
    const int top = std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - outer.height()));
    window->move(left, top);
}

void QtFormPeer::show()
{
    QWidget* window = widget();
    // The description has been read by now: take its font and colour.
    window->setFont(toQFont(form_.Font));
    if (form_.Color == "clBtnFace")
        fillWithButtonFace(*window);
    const std::vector<TControl*> tabs = form_.tabList();
    for (std::size_t i = 1; i < tabs.size(); ++i)
        QWidget::setTabOrder(widgetOf(*tabs[i - 1]), widgetOf(*tabs[i]));
    keepSizeHintsSound(*window);
    window->show();
    focusActiveControl();
}

void QtFormPeer::focusActiveControl()
{
    if (form_.ActiveControl() != nullptr)
        widgetOf(*form_.ActiveControl())->setFocus();
}
