#!/usr/bin/env bash
# Vantrel --record FILE, then vantrel-scenario FILE: a real run, recorded and replayed on the
# virtual clock, gives the same log lines in the same order, each stamp at most a second
# from the real one. The patterns: the basic traces with CheckBox1 off; a standstill broken
# by "Timer ON"; "Timer OFF" clicked while Timer2's run computes without pumping, and so
# taken after it; "Timer OFF" taken in a pump call of a computation; and clicks made a
# millisecond or two from a tick, on whichever side of it they fall. The real log is saved
# with SaveLog, which the recording holds too, so the replay's log goes on after it with the
# "Close()" line alone.
#
# The recording holds each computation's own length and each action's place in the log, so a
# replay takes a click where the real loop took it however the real times wavered.
#
# Then: SIGTERM leaves a recording that replays; a file that cannot be created stops the
# program with one line before its window opens, one that cannot be written at the end makes
# it say so and exit with 1.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

SCENARIO_TOOL="$(dirname "$1")/vantrel-scenario"
[ -x "$SCENARIO_TOOL" ] || skip "no vantrel-scenario next to $1"
CLOSE_LINE="Close()"

# Starts the program recording to run.scenario in its work directory and waits for its window.
record_start() {
  APP_ARGS=(--record run.scenario)
  app_start "$1"
  app_window
  # The window manager's last moves may still arrive; they are not recorded, but let them pass.
  sleep 0.5
}

# Saves the real log (sets SAVED), closes the program with "Close()" and waits for its end.
save_and_close() {
  save_log "$WINDOW" 10
  [ -n "$SAVED" ] || fail "$1: SaveLog wrote no file within 10 s"
  click "$WINDOW" Button3
  app_wait_exit 30 || fail "$1: still running 30 s after Close()"
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE after Close(), want 0"
}

# Seconds since midnight of an "HH:MM:SS" stamp (any separator the locale gives).
stamp_seconds() {
  [[ "$1" =~ ^([0-9]{2}).([0-9]{2}).([0-9]{2})$ ]] || return 1
  echo $((10#${BASH_REMATCH[1]} * 3600 + 10#${BASH_REMATCH[2]} * 60 + 10#${BASH_REMATCH[3]}))
}

# Replays run.scenario in a directory of its own (its SaveLog writes there too) and compares
# its log with the real one saved in $SAVED: the same messages in the same order, each stamp at
# most a second from the real one, and after them the "Close()" line alone.
replay_and_compare() {
  local what="$1" i real_stamp replay_stamp real_message replay_message gap
  local -a real replayed
  mkdir "$WORK_DIR/replay"
  (cd "$WORK_DIR/replay" && "$SCENARIO_TOOL" ../run.scenario >replay.out 2>replay.err) ||
    fail "$what: vantrel-scenario exited non-zero: $(head -n 3 "$WORK_DIR/replay/replay.err")"
  mapfile -t real < <(tr -d '\r' <"$WORK_DIR/$SAVED")
  mapfile -t replayed <"$WORK_DIR/replay/replay.out"
  [ "${#real[@]}" -ge 2 ] || fail "$what: the real log holds ${#real[@]} lines"
  for i in "${!real[@]}"; do
    real_stamp="${real[i]%% *}" real_message="${real[i]#* }"
    replay_stamp="${replayed[i]%% *}" replay_message="${replayed[i]#* }"
    [ "$real_message" = "$replay_message" ] ||
      fail "$what: line $((i + 1)) is '${real[i]}' in the real log but '${replayed[i]:-<end>}' in the replay"
    real_stamp="$(stamp_seconds "$real_stamp")" || fail "$what: no stamp on '${real[i]}'"
    replay_stamp="$(stamp_seconds "$replay_stamp")" || fail "$what: no stamp on '${replayed[i]}'"
    gap=$(((real_stamp - replay_stamp + 86400) % 86400))
    [ "$gap" -le 1 ] || [ "$gap" -ge 86399 ] ||
      fail "$what: line $((i + 1)) is stamped '${real[i]}' in the real log but '${replayed[i]}' in the replay"
  done
  if [ "${#replayed[@]}" -ne $((${#real[@]} + 1)) ] || [ "${replayed[-1]#* }" != "$CLOSE_LINE" ]; then
    fail "$what: the replay goes on after the saved log with '${replayed[*]:${#real[@]}}', want only '$CLOSE_LINE'"
  fi
  log "$what: the replay matches the real log's ${#real[@]} lines"
}

# ---- (a) the basic traces, CheckBox1 off: Timer ON at T; ticks at T+1 ... T+5, Timer2's at
# T+3 with its three computations; Timer OFF at T+5.5, when the T+5 run has long ended.
record_start "$1"
click "$WINDOW" Button1
sleep 5.5
click "$WINDOW" Button2
sleep 0.5
save_and_close "basic traces"
replay_and_compare "basic traces"
grep -q '^Timer2 finished Function2...$' <(cut -d' ' -f2- "$WORK_DIR/replay/replay.out") ||
  fail "basic traces: no Timer2 trace in the log"
cp "$WORK_DIR/run.scenario" "$E2E_ARTIFACTS/record-basic-traces.scenario"
rm -rf "$WORK_DIR"

# ---- (b) a standstill broken by "Timer ON", CheckBox1 on: at T+3 Timer2's tick is handled in a
# pump call of Timer1's computation and waits for Function1Busy, which that run holds.
# "Timer OFF" at T+3.6 keeps further ticks from nesting. At T+4.6 "Timer ON" clears the flags
# and "Timer OFF" follows 30 ms later, within the first pumped computation of the waiting
# run, however long the runs that then finish take; nothing ticks any more.
record_start "$1"
click "$WINDOW" CheckBox1
sleep 0.5
click "$WINDOW" Button1
sleep 3.6
click "$WINDOW" Button2
sleep 0.5
import -window root "$E2E_ARTIFACTS/record-standstill.png"
sleep 0.5
read -r on_x on_y < <(control_point "$WINDOW" Button1)
read -r off_x off_y < <(control_point "$WINDOW" Button2)
# xdotool's click waits 100 ms after itself unless told not to.
xdotool mousemove "$on_x" "$on_y" click --delay 0 1 sleep 0.03 mousemove "$off_x" "$off_y" click --delay 0 1
# Four computations finish now, each in about a tenth to half a second.
sleep 4
save_and_close "standstill broken by Timer ON"
replay_and_compare "standstill broken by Timer ON"
# The standstill: Timer2's run waited for Function1 until the second "Timer ON".
mapfile -t messages < <(cut -d' ' -f2- "$WORK_DIR/replay/replay.out")
joined="$(printf '|%s' "${messages[@]}")|"
[[ "$joined" == *"|Timer2 try to use Function1...|Test Finished ----------- Timer OFF|Test Started ------------ Timer ON|Timer2 start using Function1...|Test Finished ----------- Timer OFF|"* ]] ||
  fail "standstill: the log does not show Timer2's run waiting until Timer ON: $joined"
cp "$WORK_DIR/run.scenario" "$E2E_ARTIFACTS/record-standstill.scenario"
rm -rf "$WORK_DIR"

# Whether the saved log holds the lines given, one after another. Sets JOINED to the log's
# messages, each between bars.
log_holds() {
  local -a messages
  mapfile -t messages < <(tr -d '\r' <"$WORK_DIR/$SAVED" | cut -d' ' -f2-)
  JOINED="$(printf '|%s' "${messages[@]}")|"
  local wanted
  wanted="$(printf '|%s' "$@")|"
  [[ "$JOINED" == *"$wanted"* ]]
}

# ---- (c) CheckBox1 off, "Timer OFF" 3.36 s after "Timer ON": Timer1's run at T+3 computes for
# about a tenth of a second, then Timer2's three computations follow without pumping; the
# click, made during them, is taken after the run, before the ticks at T+4.
# On a busy machine Timer1's computation may outlast the click, which is then taken before
# Timer2's tick: not the pattern wanted here, so the run is recorded again, up to three times.
for attempt in 1 2 3; do
  record_start "$1"
  read -r on_x on_y < <(control_point "$WINDOW" Button1)
  read -r off_x off_y < <(control_point "$WINDOW" Button2)
  xdotool mousemove "$on_x" "$on_y" click --delay 0 1 sleep 3.36 mousemove "$off_x" "$off_y" click --delay 0 1
  sleep 1.5
  save_and_close "Timer OFF during Timer2's run"
  log_holds "Timer2 finished Function2..." "Test Finished ----------- Timer OFF" && break
  [ "$attempt" -lt 3 ] ||
    fail "Timer OFF during Timer2's run: the click was not taken right after Timer2's run: $JOINED"
  log "attempt $attempt: the click was taken before Timer2's run ($(grep '^computations' "$WORK_DIR/run.scenario")); recording again"
  rm -rf "$WORK_DIR"
done
replay_and_compare "Timer OFF during Timer2's run"
cp "$WORK_DIR/run.scenario" "$E2E_ARTIFACTS/record-timer-off-in-run.scenario"
rm -rf "$WORK_DIR"

# ---- (d) CheckBox1 on, "Timer OFF" 1.05 s after "Timer ON": taken in a pump call of the
# computation of Timer1's first run, which then finishes; nothing ticks any more.
record_start "$1"
click "$WINDOW" CheckBox1
sleep 0.3
read -r on_x on_y < <(control_point "$WINDOW" Button1)
read -r off_x off_y < <(control_point "$WINDOW" Button2)
xdotool mousemove "$on_x" "$on_y" click --delay 0 1 sleep 1.05 mousemove "$off_x" "$off_y" click --delay 0 1
sleep 1
save_and_close "Timer OFF in a pump call"
log_holds "Timer1 start using Function1..." "Test Finished ----------- Timer OFF" "Timer1 finished Function1..." ||
  fail "Timer OFF in a pump call: the click was not taken in Timer1's computation: $JOINED"
replay_and_compare "Timer OFF in a pump call"
cp "$WORK_DIR/run.scenario" "$E2E_ARTIFACTS/record-timer-off-pumped.scenario"
rm -rf "$WORK_DIR"

# ---- (e) CheckBox1 off, clicks a millisecond or two from Timer1's tick: "Timer ON", and
# "Timer OFF" 998 ms later, from one xdotool, whose steps keep their gaps to a millisecond or
# so; then the same 1001 ms later. Each "Timer OFF" comes just before the tick, which it then
# stops, or just after it, when it is taken after the run the tick began.
record_start "$1"
read -r on_x on_y < <(control_point "$WINDOW" Button1)
read -r off_x off_y < <(control_point "$WINDOW" Button2)
xdotool mousemove "$on_x" "$on_y" click --delay 0 1 sleep 0.998 mousemove "$off_x" "$off_y" click --delay 0 1 \
  sleep 0.5 mousemove "$on_x" "$on_y" click --delay 0 1 sleep 1.001 mousemove "$off_x" "$off_y" click --delay 0 1
sleep 1
save_and_close "clicks near a tick"
entered="$(tr -d '\r' <"$WORK_DIR/$SAVED" | cut -d' ' -f2- | grep -c '^Timer1 Entered$' || true)"
replay_and_compare "clicks near a tick (the tick came first $entered times of 2)"
cp "$WORK_DIR/run.scenario" "$E2E_ARTIFACTS/record-near-a-tick.scenario"
rm -rf "$WORK_DIR"

# ---- SIGTERM during a standstill: the process ends by the signal, and the recording written
# on the way replays into the same standstill. The file is there, and replays, from the start.
record_start "$1"
(cd "$WORK_DIR" && "$SCENARIO_TOOL" run.scenario >start.out 2>&1) ||
  fail "the recording as the window opens does not replay: $(head -n 3 "$WORK_DIR/start.out")"
click "$WINDOW" CheckBox1
sleep 0.3
click "$WINDOW" Button1
sleep 4.5
kill -TERM "$APP_PID"
app_wait_exit 10 || fail "SIGTERM: still running 10 s after it"
[ "$EXIT_CODE" = 143 ] || fail "SIGTERM: exit code $EXIT_CODE, want 143 (ended by SIGTERM)"
grep -q '^# SIGTERM ended the process at ' "$WORK_DIR/run.scenario" ||
  fail "SIGTERM: the recording does not say how the run ended: $(cat "$WORK_DIR/run.scenario")"
(cd "$WORK_DIR" && "$SCENARIO_TOOL" --stack run.scenario >replay.out 2>replay.err) ||
  fail "SIGTERM: the recording does not replay: $(head -n 3 "$WORK_DIR/replay.err")"
grep -q '^standstill: Function1 (Timer2) has waited since ' "$WORK_DIR/replay.out" ||
  fail "SIGTERM: the replay shows no standstill: $(tail -n 12 "$WORK_DIR/replay.out")"
log "SIGTERM: exit code 143, and the recording replays into the standstill"
rm -rf "$WORK_DIR"

# ---- A recording that cannot be written at the end: one line that names it, exit code 1.
record_start "$1"
rm "$WORK_DIR/run.scenario"
mkdir "$WORK_DIR/run.scenario"
click "$WINDOW" Button3
app_wait_exit 30 || fail "unwritable recording: still running 30 s after Close()"
[ "$EXIT_CODE" = 1 ] || fail "unwritable recording: exit code $EXIT_CODE, want 1"
grep -qx "Vantrel: cannot write the recording run.scenario: Is a directory" "$WORK_DIR/app.out" ||
  fail "unwritable recording: the program said '$(cat "$WORK_DIR/app.out")'"
log "a recording that cannot be written at the end: exit code 1"
rm -rf "$WORK_DIR"

# ---- A recording that cannot be created: one line that names it, before any window.
WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-e2e.XXXXXX")"
missing="$WORK_DIR/no such directory/run.scenario"
code=0
"$1" --record "$missing" >"$WORK_DIR/out" 2>"$WORK_DIR/err" || code=$?
[ "$code" -ne 0 ] || fail "a recording that cannot be created: exit code 0"
if [ "$(wc -l <"$WORK_DIR/err")" -ne 1 ] || ! grep -qF "$missing" "$WORK_DIR/err"; then
  fail "a recording that cannot be created: stderr is '$(cat "$WORK_DIR/err")', want one line naming it"
fi
log "a recording that cannot be created: exit code $code, '$(cat "$WORK_DIR/err")'"
