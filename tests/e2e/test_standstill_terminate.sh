#!/usr/bin/env bash
# With CheckBox1 on, a tick handled inside a pumped computation starts a run
# that waits for a flag held by the run it interrupted: a standstill. A
# termination request then ends nothing, and the window stays responsive;
# only after "Timer ON" clears the flags do the runs return, and the program
# ends with exit code 0. Whether a standstill arises depends on timing, so
# the test skips, never fails, when none comes within 20 s.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# Whether MESSAGES show a run entering a routine whose flag a run below it
# still holds. Nested runs finish in reverse order, so a count of start lines
# without their finished line tells whether the flag is held.
shows_standstill() {
  local message held1=0 held2=0
  for message in "${MESSAGES[@]}"; do
    case "$message" in
      *" start using Function1...") held1=$((held1 + 1)) ;;
      *" finished Function1...") held1=$((held1 - 1)) ;;
      *" start using Function2...") held2=$((held2 + 1)) ;;
      *" finished Function2...") held2=$((held2 - 1)) ;;
      *" try to use Function1...") [ "$held1" -gt 0 ] && return 0 ;;
      *" try to use Function2...") [ "$held2" -gt 0 ] && return 0 ;;
    esac
  done
  return 1
}

# Whether a log saved now shows a standstill; leaves it in SAVED and MESSAGES.
saved_log_shows_standstill() {
  save_log "$WINDOW" 10
  [ -n "$SAVED" ] && read_log "$WORK_DIR/$SAVED" && shows_standstill
}

app_start "$1"
app_window

start_standstill "$WINDOW" 20 saved_log_shows_standstill ||
  skip "no standstill arose within 20 s of Timer ON"
log "standstill after $STANDSTILL_SECONDS s; last lines of $SAVED:"
printf '    %s\n' "${MESSAGES[@]: -4}"
import -window root "$E2E_ARTIFACTS/standstill.png"
# The picture of the window in the README (docs/standstill.png) is this one.
grab_window "$WINDOW" "$E2E_ARTIFACTS/standstill-window.png"

# "Timer OFF" stops further runs from stacking up; the waiting ones go on
# waiting, so the standstill stays.
click "$WINDOW" Button2
click "$WINDOW" Button4
sleep 2
app_alive || fail "program ended on Application->Terminate() during a standstill"
save_log "$WINDOW" 10
[ -n "$SAVED" ] || fail "SaveLog wrote no file during the standstill: the window stopped responding"
read_log "$WORK_DIR/$SAVED"
printf '%s\n' "${MESSAGES[@]}" | grep -qx 'Application->Terminate()' ||
  fail "no 'Application->Terminate()' line in $SAVED"
heartbeat_moves "$WINDOW" terminated || fail "heartbeat stood still after Application->Terminate()"
log "after Application->Terminate(): still running, heartbeat changed in $DIFFERING pixels"
import -window root "$E2E_ARTIFACTS/terminated.png"

# With CheckBox1 off, the runs resumed by "Timer ON" compute without pumping,
# so no tick can start another standstill while the stack unwinds.
click "$WINDOW" CheckBox1
click "$WINDOW" Button1
app_wait_exit 120 || fail "still running 120 s after Timer ON broke the standstill"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE, want 0"
log "Timer ON broke the standstill; the program ended with exit code 0"
