// A top-level window built from its form description. It is created hidden; Close() on the
// application's main form requests the end of the loop, as the application's Terminate() does,
// and leaves the window shown.
#pragma once

#include "Published.h"
#include "components/TControl.h"

struct TFont {
    AnsiString Name = "MS Sans Serif";
    int Height = -11; // negative: character height in pixels at PixelsPerInch
    AnsiString Color = "clWindowText";
    AnsiString Charset = "DEFAULT_CHARSET";
};

class TForm : public TControl {
public:
    // Loads the description of `published.className` and binds it to `published`.
    TForm(TComponent* AOwner, const Published& published);

    void Close();
    // Made so by the application for its main form, whose Close() ends the loop.
    void makeMain() { main_ = true; }
    void Show() { Visible = true; }
    // The control that takes the focus when the window is first activated: the first tab
    // stop in tab order. Tab then moves through tabList() and wraps around.
    TControl* ActiveControl() const { return activeControl_; }

    TFont Font;
    AnsiString Color = "clBtnFace";
    int PixelsPerInch = 96;
    int TextHeight = 13;

    // The frame around the client area at the stored size.
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 34;
    int ClientWidth() const override { return Width - FrameWidth; }
    int ClientHeight() const override { return Height - FrameHeight; }

    void dispatch(const Message& message) override;
    bool readProperty(const AnsiString& name, const FormValue& value) override;

private:
    TControl* activeControl_ = nullptr;
    bool main_ = false;
};
