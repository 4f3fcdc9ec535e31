"""Presses buttons of the running program by name through AT-SPI, as a
screen reader's user does, for tests that drive the window without X:
    /usr/bin/python3 press_buttons.py "Timer ON" SaveLog
Waits up to 20 s for the window on the accessibility bus, presses the buttons
in the order given, half a second apart, and prints one line per press; exits
1 with the reason when the window or a button is missing.
"""
import sys
import time

import pyatspi

from screen_reader import descendants, do_action, fail, main_window, wait_for


def main(names):
    window = wait_for("window named 'Vantrel Problem' on the accessibility bus", main_window)
    buttons = {a.name: a for a in descendants(window) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    for i, name in enumerate(names):
        if name not in buttons:
            fail("no button named '%s' (buttons: %s)" % (name, sorted(buttons)))
        if i > 0:
            time.sleep(0.5)
        do_action(buttons[name], ("Press", "press", "click"))
        print("screen reader: pressed '%s'" % name)


if __name__ == "__main__":
    main(sys.argv[1:])
