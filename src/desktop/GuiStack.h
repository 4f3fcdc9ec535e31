// The size of the GUI thread's stack. Where nothing limits the address space it is large,
// so that the loop holds timer ticks for want of stack only after days of nesting; its
// pages are committed only as nesting touches them. Under an address-space limit
// (RLIMIT_AS) the stack takes what is left after room for Qt and two work buffers, and no
// less than a minimum. A build may fix the size (VANTREL_GUI_STACK_KIB) for tests.
#pragma once

#include <cstddef>
#include <stdexcept>

// Thrown when the limit leaves too little room to start; the message says how much.
class NoRoomToStart : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::size_t guiStackSize();
