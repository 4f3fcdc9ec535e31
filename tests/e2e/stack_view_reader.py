"""What a screen reader hears of the "Call stack" window (--stack-view), through
AT-SPI (pyatspi): the window is there by its name, and while the run goes on it
is told the window's row count only when that changes, a few times as the
stack deepens, not with every redraw (up to 30 a second). Presses "Timer ON"
in the main window and listens for 4 s. Prints one line per step; exits 1 with
the reason on the first failure.
"""
import pyatspi

from screen_reader import (descendants, do_action, events_while, fail, main_window, wait_for,
                           window_where)

LISTEN_SECONDS = 4
# How often the depth of the stack's last ten seconds can change in that time, at most: a
# level is added as the run nests, and none is gone before ten seconds.
MOST_CHANGES = 10


def main():
    window = wait_for("window named 'Vantrel Problem' on the accessibility bus", main_window)
    view = wait_for("window named 'Call stack' on the accessibility bus",
                    lambda: window_where(lambda name: name == "Call stack"))
    print("screen reader: window '%s' beside '%s'" % (view.name, window.name))
    timer_on = [a for a in descendants(window)
                if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Timer ON"]
    if not timer_on:
        fail("no button named 'Timer ON'")

    events = events_while(
        ["object:property-change:accessible-description"], LISTEN_SECONDS,
        [(0.2, lambda: do_action(timer_on[0], ("Press", "press", "click")))])
    told = [event for event in events if event.source == view]
    # The stack deepens a few times as the run starts; redraws come 30 times a second.
    if not told:
        fail("no row count told in %d s of the run" % LISTEN_SECONDS)
    if len(told) > MOST_CHANGES:
        fail("%d row counts told in %d s: more than the stack's depth changed"
             % (len(told), LISTEN_SECONDS))
    print("screen reader: the call-stack window told its row count %d times in %d s, "
          "now '%s'" % (len(told), LISTEN_SECONDS, view.description))


if __name__ == "__main__":
    main()
