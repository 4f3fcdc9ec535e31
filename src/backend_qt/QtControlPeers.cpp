#include "QtControlPeers.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "InputMoments.h"
#include "QtAccessibility.h"
#include "components/TButton.h"
#include "components/TCheckBox.h"
#include "components/TLabel.h"
#include "components/TPanel.h"
#include "loop/MessageQueue.h"

namespace {

QFrame* newPanelFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    fillWithButtonFace(*frame);
    setAccessibleRole(*frame, QAccessible::Pane);
    return frame;
}

// True when the text lies on one line, whose box then depends only on how far it advances.
bool isOneLine(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

// Refits itself when the window's font arrives after its text did. Measuring text loads the
// font database, which takes longer than the rest of the window's start, and painting the
// text loads it anyway: so the label keeps its stored size, which is that of its stored
// caption, until it first paints, after its window is on the screen, and fits its text there.
// Should the fitted size differ, the new area is painted in the frame after.
// It fills its own background, in its parent's colour, as an opaque label does: a new caption
// then repaints the label alone, not the parent under it.
class LabelWidget final : public QLabel {
public:
    LabelWidget(const TLabel& label, QWidget* parent) : QLabel(parent), label_(label)
    {
        setTextFormat(Qt::PlainText);
        readOnRequest(*this);
        setAutoFillBackground(true);
    }

    void fit()
    {
        if (!label_.AutoSize || !painted_) {
            resize(std::max(0, label_.Width.get()), std::max(0, label_.Height.get()));
            return;
        }
        // Most new captions, as the heartbeat's next number, advance exactly as far as the one
        // before; measuring the advance costs a fraction of fitting the box.
        const QString shown = text();
        const bool oneLine = isOneLine(shown);
        const qreal advance = QFontMetricsF(font()).horizontalAdvance(shown);
        if (oneLine && advance == fittedAdvance_ && size() == fittedSize_)
            return;
        adjustSize();
        fittedAdvance_ = oneLine ? advance : -1;
        fittedSize_ = size();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            fittedAdvance_ = -1;
            fit();
        }
    }

    void paintEvent(QPaintEvent* event) override
    {
        if (!painted_) {
            painted_ = true;
            fit();
        }
        QLabel::paintEvent(event);
    }

private:
    const TLabel& label_;
    bool painted_ = false;
    // The one-line text last fitted: its advance (-1: none) and the size it was given.
    qreal fittedAdvance_ = -1;
    QSize fittedSize_;
};

} // namespace

QtPanelPeer::QtPanelPeer(TPanel& panel) : QtPeer(panel, newPanelFrame(parentWidget(panel))) {}

QtLabelPeer::QtLabelPeer(TLabel& label) : QtPeer(label, new LabelWidget(label, parentWidget(label)))
{
}

void QtLabelPeer::changed(Aspect aspect)
{
    auto* label = static_cast<LabelWidget*>(widget());
    switch (aspect) {
    case Aspect::Bounds:
        label->move(control_.Left, control_.Top);
        label->fit();
        break;
    case Aspect::Caption:
        label->setText(toQString(control_.Caption.get()));
        label->fit();
        break;
    default:
        QtPeer::changed(aspect);
    }
}

QtButtonPeer::QtButtonPeer(TButton& button, MessageQueue& queue, InputMoments& moments)
    : QtPeer(button, new QPushButton(parentWidget(button)))
{
    // Enter presses the focused button, as Space does.
    this->button()->setAutoDefault(true);
    moments.watch(*this->button());
    QObject::connect(this->button(), &QPushButton::clicked, [&button, &queue, &moments] {
        queue.post({.kind = MessageKind::Click, .target = &button, .made = moments.takeMade()});
    });
}

QPushButton* QtButtonPeer::button() const
{
    return static_cast<QPushButton*>(widget());
}

void QtButtonPeer::changed(Aspect aspect)
{
    if (aspect == Aspect::Caption) {
        button()->setText(toQString(control_.Caption.get()));
        button()->setAccessibleName(button()->text());
    } else
        QtPeer::changed(aspect);
}

QtCheckBoxPeer::QtCheckBoxPeer(TCheckBox& checkBox, MessageQueue& queue, InputMoments& moments)
    : QtPeer(checkBox, new QCheckBox(parentWidget(checkBox))), component_(checkBox)
{
    // Every toggle but the peer's own mirroring of Checked is input: a click, a key, and a
    // screen reader's toggle action, which emits no click.
    moments.watch(*this->checkBox());
    QObject::connect(this->checkBox(), &QCheckBox::toggled,
                     [this, &checkBox, &queue, &moments](bool checked) {
                         if (!mirroring_)
                             queue.post({.kind = MessageKind::Toggle,
                                         .target = &checkBox,
                                         .checked = checked,
                                         .made = moments.takeMade()});
                     });
}

QCheckBox* QtCheckBoxPeer::checkBox() const
{
    return static_cast<QCheckBox*>(widget());
}

void QtCheckBoxPeer::changed(Aspect aspect)
{
    switch (aspect) {
    case Aspect::Caption:
        checkBox()->setText(toQString(control_.Caption.get()));
        checkBox()->setAccessibleName(checkBox()->text());
        break;
    case Aspect::Checked:
        mirroring_ = true;
        checkBox()->setChecked(component_.Checked);
        mirroring_ = false;
        break;
    default:
        QtPeer::changed(aspect);
    }
}
