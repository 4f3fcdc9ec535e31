"""A screen reader's view of the running program, through AT-SPI (pyatspi).

Finds the window by name, its five buttons and two check boxes by name, reads
the heartbeat label, toggles CheckBox1 and presses "Timer ON" through the
accessibility actions, and reads the first log line back. The log is a list
named "Event log" whose rows are list items with no action and no headers;
listening to the events a screen reader hears, each new line is announced
within a second, bursts together, at most four announcements a second, none
lost. Prints one line per step; exits 1 with the reason on the first failure.
Other tests import its helpers; run as a script, it runs main().
"""
import re
import sys
import time

import pyatspi
from gi.repository import GLib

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


def window_where(named):
    """The first top-level window on the accessibility bus whose name `named`
    accepts, or None."""
    for application in pyatspi.Registry.getDesktop(0):
        if application is None:
            continue
        for window in application:
            if window is not None and named(window.name):
                return window
    return None


def main_window():
    return window_where(lambda name: name.startswith("Vantrel Problem"))


def do_action(accessible, names):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return
    fail("%s offers no %s action" % (accessible.name, " or ".join(names)))


def label_text(label):
    """The label's text through the text interface, or None when it has none."""
    if "Text" not in label.get_interfaces():
        return None
    return label.queryText().getText(0, -1)


def events_while(kinds, seconds, actions):
    """The events of the given kinds that arrive within `seconds`, while each
    (delay in seconds, function) of `actions` runs at its delay."""
    seen = []
    listener = seen.append
    pyatspi.Registry.registerEventListener(listener, *kinds)
    for delay, action in actions:
        GLib.timeout_add(int(delay * 1000), lambda action=action: action() and False)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(listener, *kinds)
    return seen


def check_window_roles(window, buttons):
    """The top-level window is the one window-like object, named by the
    caption; the row of controls lies on a panel."""
    if window.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW):
        fail("the window's role is '%s', want frame or window" % window.getRoleName())
    window_like = [a for a in descendants(window)
                   if a.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW)]
    if window_like:
        fail("objects inside the window have a window's role: %s"
             % ", ".join("%s '%s'" % (a.getRoleName(), a.name) for a in window_like))
    panel = buttons["Timer ON"].parent
    if panel.getRole() != pyatspi.ROLE_PANEL:
        fail("the buttons lie on a '%s', want a panel" % panel.getRoleName())
    print("screen reader: %s '%s', its controls on a panel" % (window.getRoleName(), window.name))


def check_application_name(window):
    name = window.getApplication().name
    if name != "Vantrel Problem":
        fail("the application is named '%s', want 'Vantrel Problem'" % name)
    print("screen reader: application '%s'" % name)


def check_heartbeat_label(window, quiet_box):
    """The heartbeat label's count is read through the text interface and moves;
    while it ticks for five seconds it sends no name or text event. Toggling a
    check box on and off meanwhile proves the listener hears the program."""
    labels = [a for a in descendants(window) if a.getRole() == pyatspi.ROLE_LABEL]
    counts = [a for a in labels if re.fullmatch(r"\d+", label_text(a) or "")]
    if not counts:
        fail("no label's text interface reads a count (labels: %s)"
             % ", ".join("'%s' text %r" % (a.name, label_text(a)) for a in labels))
    label = counts[0]
    before = label_text(label)
    toggle = lambda: do_action(quiet_box, ("Toggle", "toggle", "Press", "press", "click"))
    events = events_while(["object:property-change:accessible-name", "object:text-changed",
                           "object:state-changed:checked"], 5, [(1.5, toggle), (3, toggle)])
    after = label_text(label)
    if after == before:
        fail("the heartbeat label read %s before and after five seconds" % before)
    checked = [e for e in events if e.type.startswith("object:state-changed:checked")]
    if len(checked) < 2:
        fail("the listener heard %d of the two check-box events; it hears nothing" % len(checked))
    from_labels = [e for e in events if e.source.getRole() == pyatspi.ROLE_LABEL]
    if from_labels:
        fail("the heartbeat label sent %d events in five seconds (%s ...)"
             % (len(from_labels), from_labels[0].type))
    print("screen reader: heartbeat label reads %s, then %s, through its text interface;"
          " no event from it in five seconds" % (before, after))


def first_row_text(log):
    if log.childCount == 0:
        return None
    return log.getChildAtIndex(0).name


LOG_NAME = "Event log"
# The log's announcements: at most one per quarter second, each within a second of its line.
MOST_ANNOUNCEMENTS_PER_SECOND = 4
ANNOUNCED_WITHIN = 1.0
HEADER_ROLES = {
    pyatspi.ROLE_TABLE_COLUMN_HEADER,
    pyatspi.ROLE_TABLE_ROW_HEADER,
    pyatspi.ROLE_COLUMN_HEADER,
    pyatspi.ROLE_ROW_HEADER,
}


def find_log(everything):
    """The log: the window's one list or table, whatever it is called."""
    logs = [a for a in everything if a.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE)]
    if not logs:
        fail("no log (table or list) in the window")
    return logs[0]


def action_names(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def check_log_semantics(log, everything):
    """The log is a list named for a person, its rows list items read by name, with no
    action and no header anywhere."""
    problems = []
    if log.getRole() != pyatspi.ROLE_LIST:
        problems.append("the log's role is '%s', want list" % log.getRoleName())
    if log.name != LOG_NAME:
        problems.append("the log is named '%s', want '%s'" % (log.name, LOG_NAME))
    headers = [a.getRoleName() for a in everything if a.getRole() in HEADER_ROLES]
    if headers:
        problems.append("header objects in the window: %s" % sorted(set(headers)))
    rows = [log.getChildAtIndex(i) for i in range(min(log.childCount, 5))]
    if not rows:
        problems.append("the log has no rows")
    for row in rows:
        if row.getRole() != pyatspi.ROLE_LIST_ITEM:
            problems.append("a row's role is '%s', want list item" % row.getRoleName())
        if not row.name:
            problems.append("a row has no name")
        if action_names(row):
            problems.append("row '%s' offers actions %s" % (row.name, action_names(row)))
    if problems:
        fail("the log: " + "; ".join(problems))
    print("screen reader: the log is a list named '%s', rows are list items with no action"
          % LOG_NAME)


def listen_to_log(log, press, seconds):
    """Presses through `press` while listening to children-changed:add events for
    `seconds`. Returns the press time, the events as (time, row count, newest row's name)
    and the log's row count one announcement interval before the end."""
    events = []
    moments = {}

    def on_added(event):
        if event.source.getRole() != log.getRole() or event.source.name != log.name:
            return
        child = event.any_data
        events.append((time.monotonic(), event.detail1, child.name if child else None))

    def press_now():
        moments["pressed"] = time.monotonic()
        press()
        return False

    def count_now():
        moments["count"] = log.childCount
        return False

    pyatspi.Registry.registerEventListener(on_added, "object:children-changed:add")
    # Qt learns of a new listener through the registry; give it a moment before the press.
    GLib.timeout_add(1000, press_now)
    GLib.timeout_add(int((1 + seconds - ANNOUNCED_WITHIN) * 1000), count_now)
    GLib.timeout_add(int((1 + seconds) * 1000), lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_added, "object:children-changed:add")
    return moments["pressed"], events, moments["count"]


def check_log_announcements(log, press, seconds=5):
    """Every new line is announced within a second, a burst in fewer announcements than
    lines, at most four a second, and the row count each one gives leaves no line out."""
    pressed, events, count_before_end = listen_to_log(log, press, seconds)
    if not events:
        fail("no children-changed:add event from the log in %d s after the press" % seconds)
    first = events[0][0] - pressed
    if first > ANNOUNCED_WITHIN:
        fail("the first line was announced %.2f s after the press" % first)
    counts = [count for _, count, _ in events]
    if counts != sorted(set(counts)):
        fail("the announced row counts do not only grow: %s" % counts)
    if counts[-1] < count_before_end:
        fail("lines %d to %d were not announced within %.0f s"
             % (counts[-1], count_before_end - 1, ANNOUNCED_WITHIN))
    for _, count, name in events:
        if name != log.getChildAtIndex(count - 1).name:
            fail("an announcement names '%s', row %d reads '%s'"
                 % (name, count - 1, log.getChildAtIndex(count - 1).name))
    span = events[-1][0] - events[0][0]
    if len(events) > MOST_ANNOUNCEMENTS_PER_SECOND * span + 1:
        fail("%d announcements in %.2f s" % (len(events), span))
    if len(events) >= counts[-1]:
        fail("%d announcements for %d lines: no burst was coalesced" % (len(events), counts[-1]))
    print("screen reader: %d new lines announced in %d events, the first %.2f s after the press"
          % (counts[-1], len(events), first))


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

    check_window_roles(window, buttons)
    check_application_name(window)
    check_heartbeat_label(window, check_boxes[CHECK_BOXES[1]])

    box = check_boxes[CHECK_BOXES[0]]
    if box.getState().contains(pyatspi.STATE_CHECKED):
        fail("CheckBox1 reports checked before it was toggled")
    do_action(box, ("Toggle", "toggle", "Press", "press", "click"))
    wait_for("checked state on CheckBox1", lambda: box.getState().contains(pyatspi.STATE_CHECKED))
    print("screen reader: CheckBox1 toggled, reports checked")

    log = find_log(everything)
    check_log_announcements(log, lambda: do_action(buttons["Timer ON"], ("Press", "press", "click")))
    line = wait_for("first log line", lambda: first_row_text(log))
    if not START_LINE.match(line):
        fail("first log line reads '%s', want the Timer ON start line" % line)
    print("screen reader: first log line reads '%s'" % line)
    check_log_semantics(log, list(descendants(window)))


if __name__ == "__main__":
    main()
