"""What a screen reader hears of the "Call stack" window (--stack-view), through
AT-SPI (pyatspi).

Run with no argument: the window is there by its name, with a label, the line
of text above the plot, and a list named "Stack rows" whose list items are the
rows. Presses "Timer ON" in the main window and listens for 4 s: the window's
row count, the text line and each row are told only when they change, a few
times as the run goes on, not with every redraw (up to 30 a second), and never
twice in a row with the same words.

Run as `stack_view_reader.py read`: prints what a reader finds now, the text
line as "text: ..." and each row from the bottom as "row: ...", for a test to
check. Prints one line per step; exits 1 with the reason on the first failure.
"""
import sys

import pyatspi

from screen_reader import (descendants, do_action, events_while, fail, main_window, wait_for,
                           window_where)

LISTEN_SECONDS = 4
# How often the depth of the stack's last ten seconds can change in that time, at most: a
# level is added as the run nests, and none is gone before ten seconds.
MOST_CHANGES = 10
# How often the text line can change in that time, at most: each tick's handler and run
# begin, compute and end, a few changes a second; the window redraws 30 times a second.
MOST_TEXT_CHANGES = 40
ROWS_NAME = "Stack rows"


def view_window():
    return window_where(lambda name: name == "Call stack")


def text_line(view):
    """The view's one label, the line of text above the plot."""
    labels = [a for a in descendants(view) if a.getRole() == pyatspi.ROLE_LABEL]
    if len(labels) != 1:
        fail("%d labels in the call-stack window, want the one text line" % len(labels))
    return labels[0]


def row_list(view):
    lists = [a for a in descendants(view)
             if a.getRole() == pyatspi.ROLE_LIST and a.name == ROWS_NAME]
    if not lists:
        fail("no list named '%s' in the call-stack window" % ROWS_NAME)
    return lists[0]


def rows(view):
    listing = row_list(view)
    items = [listing.getChildAtIndex(i) for i in range(listing.childCount)]
    for item in items:
        if item is None or item.getRole() != pyatspi.ROLE_LIST_ITEM:
            fail("a row of '%s' is no list item" % ROWS_NAME)
    return [item.name for item in items]


def read():
    view = wait_for("window named 'Call stack' on the accessibility bus", view_window)
    print("text: " + text_line(view).name)
    for row in rows(view):
        print("row: " + row)


def repeated(events):
    """The events whose source told the same words as its event before."""
    last = {}
    twice = []
    for event in events:
        key = (event.source.getRoleName(), event.source.getIndexInParent())
        words = event.any_data
        if last.get(key) == words:
            twice.append(words)
        last[key] = words
    return twice


def main():
    window = wait_for("window named 'Vantrel Problem' on the accessibility bus", main_window)
    view = wait_for("window named 'Call stack' on the accessibility bus", view_window)
    print("screen reader: window '%s' beside '%s'" % (view.name, window.name))
    label = text_line(view)
    print("screen reader: the text line reads '%s'; %d rows: %s"
          % (label.name, len(rows(view)), "; ".join(rows(view))))
    timer_on = [a for a in descendants(window)
                if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Timer ON"]
    if not timer_on:
        fail("no button named 'Timer ON'")

    events = events_while(
        ["object:property-change:accessible-description",
         "object:property-change:accessible-name"], LISTEN_SECONDS,
        [(0.2, lambda: do_action(timer_on[0], ("Press", "press", "click")))])
    told = [event for event in events
            if event.source == view and event.type.endswith("accessible-description")]
    # The stack deepens a few times as the run starts; redraws come 30 times a second.
    if not told:
        fail("no row count told in %d s of the run" % LISTEN_SECONDS)
    if len(told) > MOST_CHANGES:
        fail("%d row counts told in %d s: more than the stack's depth changed"
             % (len(told), LISTEN_SECONDS))
    lines = [event for event in events
             if event.source == label and event.type.endswith("accessible-name")]
    if not lines:
        fail("the text line told nothing in %d s of the run" % LISTEN_SECONDS)
    if len(lines) > MOST_TEXT_CHANGES:
        fail("the text line told %d times in %d s" % (len(lines), LISTEN_SECONDS))
    from_rows = [event for event in events if event.type.endswith("accessible-name")
                 and event.source.getRole() == pyatspi.ROLE_LIST_ITEM]
    twice = repeated(lines + from_rows)
    if twice:
        fail("told twice in a row with the same words: '%s'" % twice[0])
    print("screen reader: in %d s of the run the call-stack window told its row count %d times, "
          "its text line %d times and its rows %d times, none twice with the same words; now "
          "'%s', '%s'" % (LISTEN_SECONDS, len(told), len(lines), len(from_rows),
                          view.description, label.name))


if __name__ == "__main__":
    if sys.argv[1:] == ["read"]:
        read()
    else:
        main()
