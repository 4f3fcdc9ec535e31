// The Qt peer of each kind of control; those that take input post it to `queue`, with the
// moment it was made as `moments` knows it.
#pragma once

#include <memory>

#include "QtPeer.h"

class InputMoments;
class MessageQueue;

std::unique_ptr<QtPeer> newQtPeer(TControl& control, MessageQueue& queue, InputMoments& moments);
