#!/usr/bin/env bash
# A screen reader can use the window: on a private session bus with the
# accessibility bus started, a pyatspi client finds the window, the five
# buttons and the two check boxes by name, reads the heartbeat label, toggles
# CheckBox1 (which then reports checked) and presses "Timer ON" through the
# accessibility actions, and reads the start line back from the log. The
# window is a window named by its caption, its controls lie on a panel, the
# application bears the name a person reads, and the heartbeat label's count
# is read through the text interface without an event each tick (see
# screen_reader.py). The window class stays the desktop entry's id.
# Listening to children-changed events, it hears every new log line within a
# second, a burst in one announcement, and finds the log a list named "Event
# log" with rows as list items, no row action and no headers; the last line of
# a burst is announced however soon it follows the announcement before. With
# --stack-view, the "Call stack" window tells its row count, its line of text
# and its rows only as they change (see stack_view_reader.py).

# A private D-Bus session for this test alone, before anything else runs.
if [ -z "${VANTREL_E2E_SESSION_BUS:-}" ]; then
  exec env VANTREL_E2E_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
trap 'cleanup; kill "$bus_pid" 2>/dev/null || true' EXIT

# Qt exports its accessibility tree only when asked to, or when a screen
# reader is known to run.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
app_start "$1"
app_window

wm_class="$(xprop -id "$WINDOW" WM_CLASS)"
[[ "$wm_class" == *'"com.vantrel.vantrel"' ]] ||
  fail "window class $wm_class, want com.vantrel.vantrel"

code=0
timeout 120 /usr/bin/python3 "$(dirname "$0")/screen_reader.py" || code=$?
[ "$code" = 0 ] || fail "the screen-reader client failed (exit $code)"
import -window root "$E2E_ARTIFACTS/accessibility.png"

# CheckBox1, which the client turned on, has brought about a standstill: "Timer ON" and at
# once "Timer OFF" let the stack unwind, so that the close request can end the program.
click "$WINDOW" Button1
click "$WINDOW" Button2
wmctrl -i -c "$WINDOW"
app_wait_exit 20 || fail "still running 20 s after Timer ON, Timer OFF and the close request"

# The last line of a burst that follows an announcement at once is announced
# too (see burst_end_reader.py), in a fresh program whose log holds nothing yet.
rm -rf "$WORK_DIR"
app_start "$1"
app_window
code=0
timeout 60 /usr/bin/python3 "$(dirname "$0")/burst_end_reader.py" || code=$?
[ "$code" = 0 ] || fail "the screen-reader client of a burst's end failed (exit $code)"
wmctrl -i -c "$WINDOW"
app_wait_exit 20 || fail "still running 20 s after the close request, after the burst"

# With the call-stack window open and CheckBox1 on, a screen reader is told
# the window's row count, its line of text and its rows only when they change
# (see stack_view_reader.py). CheckBox1 is clicked first, as a person would.
rm -rf "$WORK_DIR"
APP_ARGS=(--stack-view)
app_start "$1"
app_window
click "$WINDOW" CheckBox1
code=0
timeout 60 /usr/bin/python3 "$(dirname "$0")/stack_view_reader.py" || code=$?
[ "$code" = 0 ] || fail "the screen-reader client of the call-stack window failed (exit $code)"
# A standstill ends only when CheckBox1 is off and "Timer ON" clears the flags.
click "$WINDOW" CheckBox1
click "$WINDOW" Button1
click "$WINDOW" Button2
sleep 2
wmctrl -i -c "$WINDOW"
app_wait_exit 20 || fail "still running 20 s after the close request, with the call-stack window"
