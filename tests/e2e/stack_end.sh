#!/usr/bin/env bash
# The end of the GUI thread's stack in the real window. Run against the program
# whose stack is only a little larger than the loop's reserve (the target
# Vantrel-small-stack, built by scripts/test.sh), so that a standstill reaches the
# reserve within a minute:
#   bash tests/e2e/run.sh build/small-stack/Vantrel tests/e2e/stack_end.sh
# The loop then holds timer ticks and reports it in one error box; the heartbeat
# stands still, SaveLog still works, "Timer ON" lets the runs unwind, ticks come
# back, and "Close()" ends the program with exit code 0.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# Visible windows named like ours other than the main window: error boxes.
boxes() {
  xdotool search --onlyvisible --name '^Vantrel Problem$' 2>/dev/null | grep -vx "$WINDOW" || true
}

# Whether the loop has reported reaching the reserve; sets box to the report.
reported() {
  app_alive || fail "program ended during the standstill: $(tail -n 5 "$WORK_DIR/app.out")"
  box="$(boxes | head -n 1)"
  [ -n "$box" ]
}

app_start "$1"
app_window

start_standstill "$WINDOW" 180 reported ||
  fail "no report within 180 s of Timer ON (is this a small-stack build?)"
log "report after $STANDSTILL_SECONDS s of standstill"
import -window root "$E2E_ARTIFACTS/stack-end-report.png"
xdotool windowactivate --sync "$box" key Return
sleep 1
[ -z "$(boxes)" ] || fail "the report did not close on Return"

heartbeat_moves "$WINDOW" held && fail "heartbeat moved while ticks are held"
save_log "$WINDOW" 10
[ -n "$SAVED" ] || fail "SaveLog wrote no file below the reserve: input is not handled"
read_log "$WORK_DIR/$SAVED"
entered=$(printf '%s\n' "${MESSAGES[@]}" | grep -c ' Entered$' || true)
log "SaveLog works below the reserve; the log shows $entered nested ticks"
sleep 3
app_alive || fail "program ended below the reserve: $(tail -n 5 "$WORK_DIR/app.out")"
[ -z "$(boxes)" ] || fail "a second report"

# With CheckBox1 off the resumed runs compute without pumping, so nothing nests
# again while the stack unwinds; then ticks are handled again.
click "$WINDOW" CheckBox1
click "$WINDOW" Button1
unwound=""
for _ in $(seq 30); do
  if heartbeat_moves "$WINDOW" resumed; then unwound=yes; break; fi
done
[ -n "$unwound" ] || fail "heartbeat still stands 30 s after Timer ON"
log "Timer ON unwound the runs; the heartbeat counts again"
import -window root "$E2E_ARTIFACTS/stack-end-resumed.png"
[ -z "$(boxes)" ] || fail "an error box after the runs unwound"

click "$WINDOW" Button2
click "$WINDOW" Button3
app_wait_exit 60 || fail "still running 60 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Close(), want 0"
log "Close() ended the program with exit code 0"
