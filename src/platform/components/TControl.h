// A visible control: parent, bounds relative to the parent's client area, caption,
// alignment and tab order. Its peer, created once it has a parent, mirrors this state;
// the component is the truth. Input for it arrives as messages; destroying it drops those
// still waiting in the queue.
#pragma once

#include <memory>
#include <vector>

#include "Peer.h"
#include "Property.h"
#include "TComponent.h"
#include "loop/Message.h"
#include "loop/MessageTarget.h"

enum TAlign { alNone, alTop, alClient };

class TControl : public TComponent, public MessageTarget {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

private:
    void SetLeft(int value) { SetBounds(value, Top, Width, Height); }
    void SetTop(int value) { SetBounds(Left, value, Width, Height); }
    void SetWidth(int value) { SetBounds(Left, Top, value, Height); }
    void SetHeight(int value) { SetBounds(Left, Top, Width, value); }
    void SetCaption(AnsiString value);
    void SetAlign(TAlign value);
    void SetVisible(bool value);

public:
    Property<TControl, int, &TControl::SetLeft> Left{this, 0};
    Property<TControl, int, &TControl::SetTop> Top{this, 0};
    Property<TControl, int, &TControl::SetWidth> Width{this, 0};
    Property<TControl, int, &TControl::SetHeight> Height{this, 0};
    Property<TControl, AnsiString, &TControl::SetCaption> Caption{this, {}};
    Property<TControl, TAlign, &TControl::SetAlign> Align{this, alNone};
    Property<TControl, bool, &TControl::SetVisible> Visible{this, true};
    int TabOrder = 0;
    bool TabStop = false; // set by the classes that take focus

    TControl* Parent() const { return parent_; }
    void SetParent(TControl* parent);
    const std::vector<TControl*>& Controls() const { return controls_; }

    void SetBounds(int left, int top, int width, int height);
    virtual int ClientWidth() const { return Width; }
    virtual int ClientHeight() const { return Height; }

    // Handles a message taken from the queue and addressed to this control.
    void dispatch(const Message& message) override;

    // The tab stops below this control in tab order, depth first.
    std::vector<TControl*> tabList() const;

    Peer* peer() const { return peer_.get(); }

    bool readProperty(const AnsiString& name, const FormValue& value) override;

protected:
    void createPeer();
    void mirror(Aspect aspect);
    // Takes bounds that the control's window has already been given from outside (by the
    // user or the window manager) and lays out the children; nothing is mirrored back.
    void adoptBounds(int left, int top, int width, int height);
    // Lays out the children aligned alTop, then the one aligned alClient.
    void alignControls();

private:
    // Stores the bounds; true when the size changed.
    bool storeBounds(int left, int top, int width, int height);

    TControl* parent_ = nullptr;
    std::vector<TControl*> controls_;
    std::unique_ptr<Peer> peer_;
};
