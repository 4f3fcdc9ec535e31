#!/usr/bin/env bash
# --stack-view, the queue lane: with CheckBox1 off a run of Function1 computes
# without pumping, the window stands still, and a click made meanwhile waits in
# the queue until the runs are over. SaveLog is clicked during Timer2's run;
# once it is over the call-stack window's lane shows the click and how long it
# waited, which a screen reader (stack_view_reader.py read) finds as a row
# "Queue: SaveLog click, waited N s, taken" with N at least 0.1 s: the window
# system's stamp of the click counts, not the moment the loop collected it, a
# moment before taking it. The heartbeat's tick, due through the runs, is in
# the lane too. Tried again at Timer2's next run when a run ended before the
# click. The view is pictured as queue-view.png.

# A private D-Bus session for this test alone, before anything else runs.
if [ -z "${VANTREL_E2E_SESSION_BUS:-}" ]; then
  exec env VANTREL_E2E_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
trap 'cleanup; kill "$bus_pid" 2>/dev/null || true' EXIT

APP_ENV=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
APP_ARGS=(--stack-view)
app_start "$1"
app_window
find_view

# The longest wait of a SaveLog click in the lane's rows, in tenths of a second; 0 if none.
longest_wait() {
  timeout 30 /usr/bin/python3 "$(dirname "$0")/stack_view_reader.py" read >"$WORK_DIR/read.txt" 2>&1 ||
    fail "the screen reader could not read the view: $(cat "$WORK_DIR/read.txt")"
  sed -n 's/^row: Queue: SaveLog click, waited \([0-9]*\)\.\([0-9]\) s, taken$/\1\2/p' "$WORK_DIR/read.txt" |
    sort -n | tail -n 1 | sed 's/^0*\([0-9]\)/\1/' | grep . || echo 0
}

# Timer2's tick comes every third second after "Timer ON", on the same moment as Timer1's:
# Timer1's run and then Timer2's, four computations without a pump call, about 0.4 s on an
# idle machine, longer on a busy one. SaveLog is clicked 0.1 s into them.
click "$WINDOW" Button1
timer_on="$(date +%s%N)"
waited=0
for try in 1 2 3 4; do
  at=$((timer_on + (3 * try * 1000 + 100) * 1000000))
  while [ "$(date +%s%N)" -lt "$at" ]; do sleep 0.01; done
  click "$WINDOW" Button5
  sleep 1.5
  waited="$(longest_wait)"
  [ "$waited" -ge 1 ] && break
  log "try $try: no SaveLog click waited 0.1 s; the runs may have ended before it"
done
[ "$waited" -ge 1 ] ||
  fail "no SaveLog click waited 0.1 s in the lane: $(grep '^row: Queue' "$WORK_DIR/read.txt" | tr '\n' '|')"
grep -q '^row: Queue: Timer3 tick, waited [0-9.]* s, taken$' "$WORK_DIR/read.txt" ||
  fail "the heartbeat's tick that waited through the run is not in the lane: $(grep '^row: Queue' "$WORK_DIR/read.txt" | tr '\n' '|')"
grab_window "$VIEW" "$E2E_ARTIFACTS/queue-view.png"
log "the lane: $(grep '^row: Queue' "$WORK_DIR/read.txt" | tr '\n' '|')"

click "$WINDOW" Button2
sleep 1
click "$WINDOW" Button3
app_wait_exit 60 || fail "still running 60 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE, want 0"
