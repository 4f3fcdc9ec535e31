#include "QtFormPeer.h"

#include <QCloseEvent>
#include <QFont>
#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>

#include "VantrelIcon.h"
#include "components/TForm.h"
#include "loop/TApplication.h"

namespace {

class FormWindow final : public QWidget {
public:
    explicit FormWindow(TForm& form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The form decides what closing means; the window stays until it is destroyed.
        event->ignore();
        Application->queue().post({MessageKind::Close, &form_});
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A size the form already has needs no message; this also keeps the window's
        // echoes of our own mirroring from coming back as input.
        const QSize size = event->size();
        if (size != QSize(form_.ClientWidth(), form_.ClientHeight()))
            Application->queue().post(
                {MessageKind::Resize, &form_, false, size.width(), size.height()});
    }

private:
    TForm& form_;
};

// The form's font by name (substituted where the system lacks it) at its character height.
QFont toQFont(const TFont& font)
{
    QFont qfont(toQString(font.Name));
    // The form stores the character height negated, in pixels at 96 DPI.
    qfont.setPixelSize(std::max(1, std::abs(font.Height)));
    // Whole-pixel advances per glyph, as the stored layout was measured.
    qfont.setHintingPreference(QFont::PreferFullHinting);
    return qfont;
}

} // namespace

QtFormPeer::QtFormPeer(TForm& form) : QtPeer(form, new FormWindow(form)), form_(form)
{
    widget()->setWindowIcon(vantrelIcon());
    widget()->setFont(toQFont(form.Font));
}

void QtFormPeer::changed(Aspect aspect)
{
    QWidget* window = widget();
    switch (aspect) {
    case Aspect::Bounds:
        window->move(form_.Left, form_.Top);
        window->resize(std::max(0, form_.ClientWidth()), std::max(0, form_.ClientHeight()));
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

void QtFormPeer::show()
{
    QWidget* window = widget();
    // The description has been read by now: take its font and colour.
    window->setFont(toQFont(form_.Font));
    if (form_.Color == "clBtnFace")
        fillWithButtonFace(*window);
    const std::vector<TControl*> tabs = form_.TabList();
    for (std::size_t i = 1; i < tabs.size(); ++i)
        QWidget::setTabOrder(widgetOf(*tabs[i - 1]), widgetOf(*tabs[i]));
    window->show();
    focusActiveControl();
}

void QtFormPeer::focusActiveControl()
{
    if (form_.ActiveControl() != nullptr)
        widgetOf(*form_.ActiveControl())->setFocus();
}
