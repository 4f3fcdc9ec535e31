#!/usr/bin/env bash
# --trace FILE: the real run in the Trace Event Format, written as it goes.
# The file is a whole JSON document however the program ends: through
# Close(), through Application->Terminate(), and by SIGTERM in a standstill,
# which leaves runs on the stack. Each time its spans nest properly and its
# log events are the lines of a log saved just before the end, in order,
# followed by what the ending wrote (tests/e2e/trace_check.py). A file that
# cannot be created is named on stderr, with exit status 2, before any window.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

here="$(cd "$(dirname "$0")" && pwd)"

for ending in "Button3|Close()" "Button4|Application->Terminate()"; do
  button="${ending%%|*}"
  line="${ending#*|}"
  APP_ARGS=(--trace run.json)
  app_start "$1"
  app_window
  run_timers_then_save
  click "$WINDOW" "$button"
  app_wait_exit 30 || fail "still running 30 s after $line"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after $line, want 0"
  python3 "$here/trace_check.py" "$WORK_DIR/run.json" "$WORK_DIR/$SAVED" --then "$line" ||
    fail "the trace of a run ended by $line"
  log "ended by $line: the trace is whole"
  cleanup
done

# SIGTERM during a standstill: the runs stay on the stack, and the trace shows
# them as still there at the end.
APP_ARGS=(--trace run.json)
app_start "$1"
app_window
save_standstill_with_runs_on_the_stack
kill -TERM "$APP_PID"
app_wait_exit 10 || fail "still running 10 s after SIGTERM"
[ "$EXIT_CODE" = 143 ] || fail "exit status $EXIT_CODE after SIGTERM, want 143 (ended by the signal)"
python3 "$here/trace_check.py" "$WORK_DIR/run.json" "$WORK_DIR/$SAVED" --open-at-least 2 ||
  fail "the trace of a run ended by SIGTERM"
log "ended by SIGTERM in a standstill: the trace is whole"
cleanup

# A trace file that cannot be created.
WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-e2e.XXXXXX")"
code=0
(cd "$WORK_DIR" && timeout 30 "$1" --trace missing/run.json >"$WORK_DIR/out" 2>"$WORK_DIR/err") || code=$?
[ "$code" = 2 ] || fail "--trace into a missing directory: exit status $code, want 2"
[ "$(cat "$WORK_DIR/err")" = "Vantrel: cannot create missing/run.json: No such file or directory" ] ||
  fail "--trace into a missing directory: stderr '$(cat "$WORK_DIR/err")'"
xdotool search --name '^Vantrel Problem' >/dev/null 2>&1 && fail "a window opened"
log "--trace into a missing directory: exit 2, '$(cat "$WORK_DIR/err")'"
