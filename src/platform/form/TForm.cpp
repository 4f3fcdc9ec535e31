#include "TForm.h"

#include "FormReader.h"
#include "components/FormValue.h"
#include "loop/MessageLoop.h"

TForm::TForm(TComponent* AOwner, const Published& published) : TControl(AOwner)
{
    Visible = false;
    createPeer();
    readForm(*this, published);
    const std::vector<TControl*> tabs = tabList();
    if (!tabs.empty()) {
        activeControl_ = tabs.front();
        mirror(Aspect::Focus);
    }
}

void TForm::Close()
{
    if (main_)
        MessageLoop::current().queue().postQuit();
    else
        Visible = false;
}

void TForm::dispatch(const Message& message)
{
    switch (message.kind) {
    case MessageKind::Close:
        Close();
        break;
    case MessageKind::Bounds:
        // The window is there already; mirroring it back would fight the window manager.
        adoptBounds(message.left, message.top, message.width + FrameWidth,
                    message.height + FrameHeight);
        break;
    default:
        break;
    }
}

bool TForm::readProperty(const AnsiString& name, const FormValue& value)
{
    if (name == "Color")
        Color = value.asIdentifier();
    else if (name == "Font.Name")
        Font.Name = value.asString();
    else if (name == "Font.Height")
        Font.Height = value.asInt();
    else if (name == "Font.Color")
        Font.Color = value.asIdentifier();
    else if (name == "Font.Charset")
        Font.Charset = value.asIdentifier();
    else if (name == "Font.Style") {
        if (value.kind != FormValue::Kind::Set || !value.items.empty())
            throw EReadError("only an empty font style is supported");
    } else if (name == "PixelsPerInch")
        PixelsPerInch = value.asInt();
    else if (name == "TextHeight")
        TextHeight = value.asInt();
    else if (name == "OldCreateOrder") {
        if (value.asBool())
            throw EReadError("OldCreateOrder True is not supported");
    } else
        return TControl::readProperty(name, value);
    return true;
}
