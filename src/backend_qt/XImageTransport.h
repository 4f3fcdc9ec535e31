// How Qt's X11 platform hands the window's pixels to the X server: through the connection,
// not through an image shared with the server. With a shared image, Qt must know the server
// has finished reading a spot before it paints there again, and asks it with a round trip
// that wakes Qt's reader thread and then the GUI thread. The heartbeat repaints the same label
// ten times a second, so at idle those waits were most of the program's work. Through the
// connection a repaint is requests without a reply, and scrolling stays a copy inside the
// server. The price is paid on a repaint of the whole window, whose pixels are then copied
// through the socket: a few milliseconds more at the first paint and on a resize. Nothing
// changes on other platforms.
#pragma once

// Called before QApplication is built: Qt makes the choice once, when it connects to the
// display, from QT_XCB_NO_MITSHM, which this sets for the process unless it is set already.
void sendImagesThroughConnection();
