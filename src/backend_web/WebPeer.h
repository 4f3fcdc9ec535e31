// A control's mirror in the page: it tells the page of the control when made and gone, and
// of each aspect that changes. A list box's lines go as they are added, each once.
#pragma once

#include "components/Peer.h"

class TControl;
class WebBackend;

class WebPeer final : public Peer {
public:
    WebPeer(WebBackend& backend, TControl& control);
    WebPeer(const WebPeer&) = delete;
    WebPeer& operator=(const WebPeer&) = delete;
    ~WebPeer() override;

    void changed(Aspect aspect) override;
    // Mirrors every aspect; the backend calls it once the peer is complete.
    void mirrorAll();

    int id() const { return id_; }

private:
    void sendLines();
    // The order of every tab stop of a window, sent as the window is shown: tab orders are
    // set after the controls are made and have no aspect of their own.
    void sendTabOrder();

    WebBackend& backend_;
    TControl& control_;
    const int id_;
    int linesSent_ = 0;
};
