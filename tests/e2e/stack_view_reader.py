"""What a screen reader hears of the "Call stack" window (--stack-view), through
AT-SPI (pyatspi).

Run with no argument: the window is there by its name, with a label, the line
of text above the plot, and a list named "Stack rows" whose list items are the
rows. Presses "Timer ON" in the main window and listens for 4 s: the window's
row count, the text line's words (as its description changes) and the rows
(as rows added) are told only as they change, a few times a second, not with every
redraw (up to 30 a second), never the same words twice in a row, and the text
line tells of Timer1's run.

Run as `stack_view_reader.py read`: prints what a reader finds now, the text
line as "text: ..." and each row from the bottom as "row: ...", for a test to
check. Prints one line per step; exits 1 with the reason on the first failure.
"""
import re
import sys

import pyatspi

from screen_reader import (CHECK_BOXES, descendants, do_action, events_while, fail, label_text,
                           main_window, wait_for, window_where)

LISTEN_SECONDS = 5
# Ticks of Timer1 and Timer2 a second; the window redraws 30 times a second.
TICKS_PER_SECOND = 1 + 1 / 3
# How often the depth of the stack's last ten seconds can change in that time, at most: with
# CheckBox1 on, each tick nests a handler and a run, and none is gone before ten seconds.
MOST_CHANGES = int(2 * TICKS_PER_SECOND * LISTEN_SECONDS) + 4
# How often the text line or the rows can change in that time, at most: each tick's handler
# and run begin, compute, wait and stand still, a few changes a tick.
MOST_TEXT_CHANGES = int(4 * TICKS_PER_SECOND * LISTEN_SECONDS) + 4
ROWS_NAME = "Stack rows"
IDLE = "Idle: the main loop waits."
# What the text line says of a run of Function1 that pumps, or of the standstill it leads to.
RUNNING = re.compile(r"^(Timer1's run computes in Function1 \(level 2\)|Standstill: Function1 is "
                     r"held by Timer1's run \(level 2, pumping\); .*)\.$")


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
    print("text: " + (label_text(text_line(view)) or ""))
    for row in rows(view):
        print("row: " + row)


def main():
    window = wait_for("window named 'Vantrel Problem' on the accessibility bus", main_window)
    view = wait_for("window named 'Call stack' on the accessibility bus", view_window)
    print("screen reader: window '%s' beside '%s'" % (view.name, window.name))
    label = text_line(view)
    idle = label_text(label)
    if idle != IDLE:
        fail("before Timer ON the text line reads '%s', want '%s'" % (idle, IDLE))
    print("screen reader: the text line reads '%s'; %d rows: %s"
          % (idle, len(rows(view)), "; ".join(rows(view))))
    controls = {a.name: a for a in descendants(window)
                if a.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX)}
    for name in ["Timer ON", CHECK_BOXES[0]]:
        if name not in controls:
            fail("no control named '%s'" % name)
    press = lambda name: do_action(controls[name], ("Press", "press", "click"))
    # CheckBox1, which the test checked, makes Function1 pump: the window draws while it runs.
    if not controls[CHECK_BOXES[0]].getState().contains(pyatspi.STATE_CHECKED):
        fail("CheckBox1 is not checked")

    # Each event read as it comes: its source and words, while they are valid.
    told = []

    def note(event):
        source = event.source
        if event.type.startswith("object:children-changed"):
            words = event.any_data.name if event.any_data is not None else None
        else:
            words = event.any_data
        told.append((event.type, source.getRoleName(), source.name, words))

    kinds = ["object:property-change:accessible-description", "object:children-changed",
             "object:text-changed"]
    pyatspi.Registry.registerEventListener(note, *kinds)
    # Qt learns of a new listener through the registry; give it a moment before the press.
    events_while([], 1 + LISTEN_SECONDS, [(1, lambda: press("Timer ON"))])
    pyatspi.Registry.deregisterEventListener(note, *kinds)

    counts = [e for e in told if e[2] == "Call stack" and e[0].endswith("accessible-description")]
    # The stack deepens a few times as the run starts; redraws come 30 times a second.
    if not counts:
        fail("no row count told in %d s of the run" % LISTEN_SECONDS)
    if len(counts) > MOST_CHANGES:
        fail("%d row counts told in %d s: more than the stack's depth changed"
             % (len(counts), LISTEN_SECONDS))
    lines = [e[3] for e in told if e[0] == "object:text-changed:insert" and e[1] == "label"]
    if not lines:
        fail("the text line told no words in %d s of the run; heard %s" % (
            LISTEN_SECONDS, sorted(set("%s from %s" % (e[0], e[1]) for e in told))))
    if len(lines) > MOST_TEXT_CHANGES:
        fail("the text line told %d times in %d s" % (len(lines), LISTEN_SECONDS))
    again = [a for a, b in zip(lines, lines[1:]) if a == b]
    if again:
        fail("the text line told '%s' twice in a row" % again[0])
    if not any(RUNNING.match(words) for words in lines):
        fail("the text line never told of Timer1's run of Function1: %s" % lines)
    added = [e[3] for e in told if e[0] == "object:children-changed:add" and e[2] == ROWS_NAME]
    if not added:
        fail("no row of '%s' told in %d s of the run" % (ROWS_NAME, LISTEN_SECONDS))
    if len(added) > MOST_TEXT_CHANGES:
        fail("%d rows told in %d s" % (len(added), LISTEN_SECONDS))
    print("screen reader: in %d s of the run the call-stack window told its row count %d times, "
          "its text line %d times (one: '%s') and %d new rows"
          % (LISTEN_SECONDS, len(counts), len(lines),
             next(words for words in lines if RUNNING.match(words)), len(added)))


if __name__ == "__main__":
    if sys.argv[1:] == ["read"]:
        read()
    else:
        main()
