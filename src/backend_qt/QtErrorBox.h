// The modal error box: the stop icon, the text, one OK button, and a width that keeps its
// caption whole. While it is open, `loop` keeps handling messages, so handlers run inside it;
// the box is application modal, so input to the other windows waits until it closes.
#pragma once

#include "text/AnsiString.h"

class MessageLoop;

void runErrorBox(const AnsiString& caption, const AnsiString& text, MessageLoop& loop);
