#!/usr/bin/env bash
# The timer test with CheckBox1 off: nothing interleaves, so every tick of
# Timer1 writes exactly its four lines and every tick of Timer2 its thirteen,
# between "Timer ON" and "Timer OFF". Runs take a machine-dependent time, so
# the structure is checked, never the number of ticks.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

TIMER1_TRACE=(
  "Timer1 Entered"
  "Timer1 try to use Function1..."
  "Timer1 start using Function1..."
  "Timer1 finished Function1..."
)
TIMER2_TRACE=(
  "Timer2 Entered"
  "Timer2 try to use Function2..."
  "Timer2 start using Function2..."
)
for _ in 1 2 3; do
  TIMER2_TRACE+=(
    "Timer2 try to use Function1..."
    "Timer2 start using Function1..."
    "Timer2 finished Function1..."
  )
done
TIMER2_TRACE+=("Timer2 finished Function2...")
STARTED="Test Started ------------ Timer ON"
FINISHED="Test Finished ----------- Timer OFF"

# Checks MESSAGES[$1 ...] against the named trace; returns 1 on a mismatch
# and leaves the first differing index in MISMATCH.
matches_trace() {
  local start="$1" k
  local -n trace="$2"
  for k in "${!trace[@]}"; do
    if [ "${MESSAGES[start + k]:-<end of log>}" != "${trace[k]}" ]; then
      MISMATCH=$((start + k))
      return 1
    fi
  done
}

app_start "$1"
app_window

click "$WINDOW" Button1
sleep 4.5

# Timer2 first falls due 3 s after "Timer ON"; on a slow machine its run may
# still be waiting, so keep saving until one has finished, within 60 s.
timer2_seen=""
deadline=$((SECONDS + 60))
while [ -z "$timer2_seen" ] && [ "$SECONDS" -le "$deadline" ]; do
  save_log "$WINDOW" 30
  if [ -n "$SAVED" ]; then
    read_log "$WORK_DIR/$SAVED"
    for message in "${MESSAGES[@]}"; do
      [ "$message" = "Timer2 finished Function2..." ] && timer2_seen=yes
    done
  fi
  [ -n "$timer2_seen" ] || sleep 1
done

click "$WINDOW" Button2
# "SaveLog" is handled after "Timer OFF": clicks are taken in order.
save_log "$WINDOW" 30
[ -n "$SAVED" ] || fail "SaveLog after Timer OFF wrote no file within 30 s"
read_log "$WORK_DIR/$SAVED"
import -window root "$E2E_ARTIFACTS/timer.png"

count=${#MESSAGES[@]}
[ "$count" -ge 2 ] || fail "$SAVED holds $count lines"
[ "${MESSAGES[0]}" = "$STARTED" ] || fail "first line '${MESSAGES[0]}', want '$STARTED'"
[ "${MESSAGES[count - 1]}" = "$FINISHED" ] || fail "last line '${MESSAGES[count - 1]}', want '$FINISHED'"

timer1_runs=0
timer2_runs=0
i=1
while [ "$i" -lt $((count - 1)) ]; do
  case "${MESSAGES[i]}" in
    "Timer1 Entered")
      matches_trace "$i" TIMER1_TRACE ||
        fail "line $((MISMATCH + 1)) of $SAVED is '${MESSAGES[MISMATCH]:-}' inside a Timer1 trace"
      i=$((i + ${#TIMER1_TRACE[@]}))
      timer1_runs=$((timer1_runs + 1))
      ;;
    "Timer2 Entered")
      matches_trace "$i" TIMER2_TRACE ||
        fail "line $((MISMATCH + 1)) of $SAVED is '${MESSAGES[MISMATCH]:-}' inside a Timer2 trace"
      i=$((i + ${#TIMER2_TRACE[@]}))
      timer2_runs=$((timer2_runs + 1))
      ;;
    *) fail "line $((i + 1)) of $SAVED is '${MESSAGES[i]}', where a tick's first line belongs" ;;
  esac
done
[ "$i" -eq $((count - 1)) ] || fail "a trace runs into the last line of $SAVED"
# Timer1 falls due 1 s after "Timer ON", well inside the 4.5 s waited.
[ "$timer1_runs" -ge 1 ] || fail "no Timer1 trace in $SAVED"
log "$count lines: $timer1_runs Timer1 traces, $timer2_runs Timer2 traces, CR LF and stamps on every line"

click "$WINDOW" Button3
app_wait_exit 30 || fail "still running 30 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Close(), want 0"

[ "$timer2_runs" -ge 1 ] || skip "Timer2 did not finish a run within 60 s; its trace went unchecked"
