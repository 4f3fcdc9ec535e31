// What start-up changes about the process, each change in the order the entry makes it:
//
// 1. One malloc arena (useOneMallocArena), first of all. Nearly all the program's memory is
//    taken on the GUI thread; glibc would give that thread an arena of its own, grown a page
//    at a time with mprotect as Qt starts, where the first thread's arena grows in large steps.
// 2. The signals that end a process, and exit(), taken over when a file is to be left whole
//    (ProcessEndings.h), before any other thread starts.
// 3. The window's pixels sent through the X connection, not a shared image
//    (sendImagesThroughConnection), before Qt connects to the display.
// 4. The session bus reached early, on a thread of its own, while Qt starts (EarlySessionBus.h).
// 5. Qt's abort at a failed platform start turned into one line on stderr and status 1
//    (PlatformStartGuard, WindowSystemStart.h), while QApplication is built.
//
// Nothing else is changed about the process; the GUI thread's stack is sized in GuiStack.h.
#pragma once

// Called first in main, before any thread starts.
void useOneMallocArena();

// Called before QApplication is built. Qt's X11 platform makes the choice once, when it
// connects to the display, from QT_XCB_NO_MITSHM, which this sets unless it is set already.
// With a shared image, Qt must know the server has finished reading a spot before it paints
// there again, and asks with a round trip that wakes Qt's reader thread and then the GUI
// thread; the heartbeat repaints ten times a second, so at idle those waits were most of the
// program's work. Through the connection a repaint is requests without a reply. The price is a
// few milliseconds more on a repaint of the whole window. Nothing changes on other platforms.
void sendImagesThroughConnection();
