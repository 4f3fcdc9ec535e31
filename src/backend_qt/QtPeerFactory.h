// The Qt peer of each kind of control; those that take input post it to `queue`.
#pragma once

#include <memory>

#include "QtPeer.h"

class MessageQueue;

std::unique_ptr<QtPeer> newQtPeer(TControl& control, MessageQueue& queue);
