#!/usr/bin/env bash
# The heartbeat label counts while the program is idle, each of its ten ticks a
# second waking the program about once, and "Close()" ends the program with exit
# code 0.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

app_start "$1"
app_window

heartbeat_moves "$WINDOW" idle || fail "heartbeat label did not change within 1 s"
cp "$WORK_DIR/heartbeat-idle-2.png" "$E2E_ARTIFACTS/heartbeat.png"
log "heartbeat label changed in $DIFFERING pixels"

# Every time one of the program's threads went to sleep. A tick that waited for
# a reply from the X server before repainting the label put the GUI thread and
# Qt's reader thread to sleep three times or more.
sleeps() {
  cat "/proc/$APP_PID/task/"*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'
}
before="$(sleeps)"
sleep 5
slept=$(($(sleeps) - before))
[ "$slept" -le 100 ] || fail "the idle program went to sleep $slept times in 5 s, want at most 2 per heartbeat tick (100)"
log "the idle program went to sleep $slept times in 5 s (50 heartbeat ticks)"

click "$WINDOW" Button3
app_wait_exit 20 || fail "still running 20 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Close(), want 0"
log "Close() ended the program, exit code 0"
