// A control's mirror in the toolkit, and the factory that makes one per control: the backend
// that draws them. The component is the truth; a peer is told what changed and shows it.
// A factory is current for as long as it lives, the latest made first, and controls ask the
// current one for their peers.
#pragma once

#include <memory>

class TControl;

// What changed on a component, so that its peer can mirror it.
enum class Aspect { Bounds, Caption, Checked, Items, Visible, Focus };

class Peer {
public:
    virtual ~Peer() = default;
    virtual void changed(Aspect aspect) = 0;
};

class PeerFactory {
public:
    PeerFactory() : previous_(current_) { current_ = this; }
    PeerFactory(const PeerFactory&) = delete;
    PeerFactory& operator=(const PeerFactory&) = delete;
    virtual ~PeerFactory() { current_ = previous_; }

    virtual std::unique_ptr<Peer> createPeer(TControl& control) = 0;

    static PeerFactory& current() { return *current_; }

private:
    inline static PeerFactory* current_ = nullptr;
    PeerFactory* previous_;
};
