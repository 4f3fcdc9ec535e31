"""A screen reader's view of the running program, through AT-SPI (pyatspi).

Finds the window by name, its five buttons and two check boxes by name, reads
the heartbeat label, toggles CheckBox1 and presses "Timer ON" through the
accessibility actions, and reads the first log line back. Prints one line per
step; exits 1 with the reason on the first failure.
"""
import re
import sys
import time

import pyatspi

BUTTONS = ["Timer ON", "Timer OFF", "Close()", "Application->Terminate()", "SaveLog"]
CHECK_BOXES = [
    "Using Application->ProcessMessage() in for loop",
    "Using Sleep(10) in while loop",
]
START_LINE = re.compile(r"^\d\d:\d\d:\d\d Test Started ------------ Timer ON$")


def fail(reason):
    print("screen reader: FAIL: " + reason)
    sys.exit(1)


def wait_for(what, probe, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    fail("no " + what + " within %d s" % seconds)


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def main_window():
    for application in pyatspi.Registry.getDesktop(0):
        if application is None:
            continue
        for window in application:
            if window is not None and window.name.startswith("Vantrel Problem"):
                return window
    return None


def do_action(accessible, names):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return
    fail("%s offers no %s action" % (accessible.name, " or ".join(names)))


def first_row_text(table):
    if table.nRows == 0:
        return None
    return table.getAccessibleAt(0, 0).name


def main():
    window = wait_for("window named 'Vantrel Problem' on the accessibility bus", main_window)
    print("screen reader: window '%s'" % window.name)
    everything = list(descendants(window))
    by_role = lambda role: [a for a in everything if a.getRole() == role]

    buttons = {a.name: a for a in by_role(pyatspi.ROLE_PUSH_BUTTON)}
    for name in BUTTONS:
        if name not in buttons:
            fail("no button named '%s' (buttons: %s)" % (name, sorted(buttons)))
    check_boxes = {a.name: a for a in by_role(pyatspi.ROLE_CHECK_BOX)}
    for name in CHECK_BOXES:
        if name not in check_boxes:
            fail("no check box named '%s' (check boxes: %s)" % (name, sorted(check_boxes)))
    print("screen reader: five buttons and two check boxes found by name")

    counts = [a.name for a in by_role(pyatspi.ROLE_LABEL) if re.fullmatch(r"\d+", a.name or "")]
    if not counts:
        fail("no label reads as a count")
    print("screen reader: heartbeat label reads %s" % counts[0])

    box = check_boxes[CHECK_BOXES[0]]
    if box.getState().contains(pyatspi.STATE_CHECKED):
        fail("CheckBox1 reports checked before it was toggled")
    do_action(box, ("Toggle", "toggle", "Press", "press", "click"))
    wait_for("checked state on CheckBox1", lambda: box.getState().contains(pyatspi.STATE_CHECKED))
    print("screen reader: CheckBox1 toggled, reports checked")

    do_action(buttons["Timer ON"], ("Press", "press", "click"))
    tables = by_role(pyatspi.ROLE_TABLE) + by_role(pyatspi.ROLE_LIST)
    if not tables:
        fail("no log (table or list) in the window")
    log = tables[0].queryTable()
    line = wait_for("first log line", lambda: first_row_text(log))
    if not START_LINE.match(line):
        fail("first log line reads '%s', want the Timer ON start line" % line)
    print("screen reader: first log line reads '%s'" % line)


main()
