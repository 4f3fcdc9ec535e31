#!/usr/bin/env bash
# What is watched is not lost when the program cannot finish in order.
#
# The display goes away: the X server is killed under a program in a standstill
# with --trace and --record. The program ends with 1, and the trace is a whole
# JSON document whose runs still on the stack are marked so, as after SIGTERM;
# the recording holds every action up to the end, and its replay gives the log
# saved before the server went. On a private X server, since this one dies.
#
# The program is killed with SIGKILL, where nothing of its own can run: the
# trace ends after a whole event, and read as the array form without its
# closing bracket, it holds the log as saved before the kill.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

here="$(cd "$(dirname "$0")" && pwd)"
SCENARIO_TOOL="$(dirname "$1")/vantrel-scenario"
[ -x "$SCENARIO_TOOL" ] || skip "no vantrel-scenario next to $1"
shared_display="$DISPLAY"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-x.XXXXXX")"
trap 'cleanup; x_server_stop; rm -rf "$scratch"' EXIT

x_server_start 1280x1024 "$scratch" || fail "no private X server"
APP_ARGS=(--trace run.json --record run.scenario)
app_start "$1"
app_window
save_standstill_with_runs_on_the_stack
read_log "$WORK_DIR/$SAVED"
saved=("${MESSAGES[@]}")
kill -KILL "$X_SERVER_PID"
app_wait_exit 20 || fail "still running 20 s after its X server was killed"
[ "$EXIT_CODE" = 1 ] || fail "exit status $EXIT_CODE after the display went away, want 1"
log "the X server killed: exit 1, '$(tail -n 1 "$WORK_DIR/app.out")'"
python3 "$here/trace_check.py" "$WORK_DIR/run.json" "$WORK_DIR/$SAVED" --open-at-least 2 ||
  fail "the trace of a run whose display went away"
grep -q '^# .*its display went away' "$WORK_DIR/run.scenario" ||
  fail "the recording does not say how the run ended: $(grep '^#' "$WORK_DIR/run.scenario" | tail -n 3)"
for action in 'check CheckBox1' 'click Button1' 'click Button2' 'click Button5'; do
  grep -Eq "^$action( |\$)" "$WORK_DIR/run.scenario" || fail "the recording lacks '$action'"
done
mkdir "$WORK_DIR/replay"
(cd "$WORK_DIR/replay" && "$SCENARIO_TOOL" ../run.scenario >replay.out 2>replay.err) ||
  fail "vantrel-scenario exited non-zero: $(head -n 3 "$WORK_DIR/replay/replay.err")"
mapfile -t replayed < <(sed 's/^[^ ]* //' "$WORK_DIR/replay/replay.out")
[ "${replayed[*]:0:${#saved[@]}}" = "${saved[*]}" ] ||
  fail "the replay's log does not begin with the ${#saved[@]} lines saved before the display went"
log "the recording's replay gives the ${#saved[@]} lines saved before the display went"
cleanup
x_server_stop
export DISPLAY="$shared_display"

APP_ARGS=(--trace run.json)
app_start "$1"
app_window
run_timers_then_save
sleep 1 # the trace is written out four times a second
kill -KILL "$APP_PID"
app_wait_exit 10 || fail "still running 10 s after SIGKILL"
python3 "$here/trace_check.py" "$WORK_DIR/run.json" "$WORK_DIR/$SAVED" --cut ||
  fail "the trace of a run ended by SIGKILL"
log "ended by SIGKILL: the trace opens without its closing bracket"
