#!/usr/bin/env bash
# The heartbeat label counts while the program is idle, and "Close()" ends the
# program with exit code 0.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

app_start "$1"
app_window

heartbeat_moves "$WINDOW" idle || fail "heartbeat label did not change within 1 s"
cp "$WORK_DIR/heartbeat-idle-2.png" "$E2E_ARTIFACTS/heartbeat.png"
log "heartbeat label changed in $DIFFERING pixels"

click "$WINDOW" Button3
app_wait_exit 20 || fail "still running 20 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Close(), want 0"
log "Close() ended the program, exit code 0"
