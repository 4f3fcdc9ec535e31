"""The last line of a burst is announced, however soon it follows the last announcement.

Presses "Timer ON" and, a tenth of a second later, "Timer OFF" through the accessibility
actions of a freshly started program, and listens to the log for two seconds. The first
line is announced at once; the second comes within the quarter second in which the log
announces nothing more, and nothing follows it, so only the announcement held back for it
tells a screen reader of it. Prints one line; exits 1 with the reason on a failure.
"""
import pyatspi

from screen_reader import do_action, events_while, fail, find_log, main_window, descendants, wait_for

PRESS = ("Press", "press", "click")


def main():
    window = wait_for("window named 'Vantrel Problem' on the accessibility bus", main_window)
    everything = list(descendants(window))
    buttons = {a.name: a for a in everything if a.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    log = find_log(everything)
    events = events_while(
        ["object:children-changed:add"],
        3.0,
        [(1.0, lambda: do_action(buttons["Timer ON"], PRESS)),
         (1.1, lambda: do_action(buttons["Timer OFF"], PRESS))],
    )
    told = [(e.detail1, e.any_data.name if e.any_data else None) for e in events
            if e.source.getRole() == log.getRole() and e.source.name == log.name]
    if log.childCount != 2:
        fail("the log holds %d lines after Timer ON and Timer OFF, want 2" % log.childCount)
    last = log.getChildAtIndex(1).name
    if not told or told[-1] != (2, last):
        fail("the last line, '%s', was never announced: announcements %s" % (last, told))
    if len(told) != 2:
        fail("%d announcements for two lines a tenth of a second apart: %s" % (len(told), told))
    print("screen reader: both lines of a burst announced, the second held back for '%s'" % last)


if __name__ == "__main__":
    main()
