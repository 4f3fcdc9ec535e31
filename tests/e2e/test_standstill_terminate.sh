#!/usr/bin/env bash
# With CheckBox1 on, a tick handled inside a pumped computation starts a run
# that waits for a flag held by the run it interrupted: a standstill. A
# termination request then ends nothing, and the window stays responsive;
# only after "Timer ON" clears the flags do the runs return, and the program
# ends with exit code 0. Whether a standstill arises depends on timing, so
# the test skips, never fails, when none comes within 20 s. The picture of the
# window it takes is the README's, and the log saved after it must show what the
# README's caption says: Timer1's run holds Function1 and Timer2's call of
# Function1, handled on top of it, is the first to wait. A standstill in which
# a Timer1 tick waits on a Timer1 run comes when a computation outlives the 1 s
# period, as on a loaded machine; the test then starts the program again, up to
# three times, and skips the picture (after the rest) when none gives the
# README's standstill. Any other first wait fails.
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

# Whether MESSAGES show the standstill the README's caption of its picture
# describes: Timer1's run holds Function1 (its start has no finished line yet);
# the first call that finds a Function1 flag held is Timer2's, made from Function2
# right after that routine started, so Timer2's tick ran on top of the holding
# run; and after it every line is a tick entering or a try that waits: nothing
# starts or finishes. Returns 0 then, with FIRST_WAIT the index of that first
# wait. Returns 2 when the first wait is a Timer1 tick's on a Timer1 run that is
# still computing: a computation outlived the 1 s period, which a loaded machine
# can cause, so the standstill came another way. Fails the test otherwise.
shows_captioned_standstill() {
  local i message holders=()
  FIRST_WAIT=""
  for i in "${!MESSAGES[@]}"; do
    message="${MESSAGES[$i]}"
    case "$message" in
      *" start using Function1...") holders+=("${message%% *}") ;;
      *" finished Function1...")
        [ "${#holders[@]}" -gt 0 ] || fail "line $((i + 1)) of $SAVED: Function1 finished, never started"
        holders=("${holders[@]:0:${#holders[@]}-1}")
        ;;
      *" try to use Function1...")
        if [ "${#holders[@]}" -gt 0 ]; then
          FIRST_WAIT=$i
          break
        fi
        ;;
    esac
  done
  [ -n "$FIRST_WAIT" ] || fail "$SAVED shows no call waiting for a held Function1"
  if [ "${holders[-1]}" = Timer1 ] && [ "${MESSAGES[$FIRST_WAIT]}" = "Timer1 try to use Function1..." ]; then
    return 2
  fi
  [ "${holders[-1]}" = Timer1 ] ||
    fail "${holders[-1]}'s run holds Function1 at the first wait, want Timer1's (see the README's caption)"
  [ "${MESSAGES[$FIRST_WAIT]}" = "Timer2 try to use Function1..." ] ||
    fail "the first wait is '${MESSAGES[$FIRST_WAIT]}', want Timer2's call of Function1"
  [ "${MESSAGES[$FIRST_WAIT - 1]}" = "Timer2 start using Function2..." ] ||
    fail "Timer2's wait follows '${MESSAGES[$FIRST_WAIT - 1]}', want the start of its Function2"
  for ((i = FIRST_WAIT + 1; i < ${#MESSAGES[@]}; i++)); do
    case "${MESSAGES[$i]}" in
      Timer[12]" Entered" | Timer[12]" try to use Function"[12]"...") ;;
      *) fail "line $((i + 1)) of $SAVED, '${MESSAGES[$i]}', follows the first wait: a run went on" ;;
    esac
  done
}

# Whether a log saved now shows a standstill; leaves it in SAVED and MESSAGES.
saved_log_shows_standstill() {
  save_log "$WINDOW" 10
  [ -n "$SAVED" ] && read_log "$WORK_DIR/$SAVED" && shows_standstill
}

# Up to three starts, for a standstill the README's caption describes; the
# picture is taken of each and kept only of that one.
picture="$E2E_ARTIFACTS/standstill-window.png"
rm -f "$picture"
captioned=no
for attempt in 1 2 3; do
  if [ "$attempt" -gt 1 ]; then
    cleanup # ends the program in its standstill
    # Its window goes with its connection; the next start must not find it.
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name '^Vantrel Problem' >/dev/null 2>&1 || break
      sleep 0.2
    done
  fi
  app_start "$1"
  app_window
  start_standstill "$WINDOW" 20 saved_log_shows_standstill ||
    skip "no standstill arose within 20 s of Timer ON"
  log "standstill after $STANDSTILL_SECONDS s; last lines of $SAVED:"
  printf '    %s\n' "${MESSAGES[@]: -4}"
  import -window root "$E2E_ARTIFACTS/standstill.png"
  # What the picture shows is checked on a log saved after it, which holds
  # every line the picture shows.
  grab_window "$WINDOW" "$WORK_DIR/standstill-window.png"
  heartbeat_moves "$WINDOW" standstill || fail "heartbeat stood still during the standstill"
  log "during the standstill: heartbeat changed in $DIFFERING pixels"
  save_log "$WINDOW" 10
  [ -n "$SAVED" ] || fail "SaveLog wrote no file after the picture: the window stopped responding"
  read_log "$WORK_DIR/$SAVED"
  shape=0
  shows_captioned_standstill || shape=$?
  if [ "$shape" -eq 0 ]; then
    # The picture of the window in the README (docs/standstill.png) is this one.
    mv "$WORK_DIR/standstill-window.png" "$picture"
    captioned=yes
    log "as the README's caption says: Timer1's run holds Function1, Timer2's call of it waits first," \
      "$((${#MESSAGES[@]} - FIRST_WAIT - 1)) lines after it, none a start or an end"
    break
  fi
  log "start $attempt: a Timer1 tick waits on a Timer1 run still computing after 1 s," \
    "not the README's standstill; no picture of it"
done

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
[ "$captioned" = yes ] ||
  skip "in 3 starts a computation outlived Timer1's period each time (a loaded machine?): no picture for the README"
