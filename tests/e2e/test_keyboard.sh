#!/usr/bin/env bash
# Enter presses the focused button, as Space does: Enter on "Timer ON", which
# has the focus when the window opens, then Tab to "Timer OFF" and the keypad's
# Enter. The log then holds the two lines, in that order.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

app_start "$1"
app_window
xdotool windowactivate --sync "$WINDOW"

xdotool key --window "$WINDOW" Return
sleep 1
xdotool key --window "$WINDOW" Tab
sleep 0.2
xdotool key --window "$WINDOW" KP_Enter
sleep 0.5

save_log "$WINDOW" 20
[ -n "$SAVED" ] || fail "SaveLog wrote no file within 20 s"
expect_log_starts_with_timer_on "Enter on Timer ON"
found=""
for message in "${MESSAGES[@]}"; do
  [ "$message" = "Test Finished ----------- Timer OFF" ] && found=yes
done
[ -n "$found" ] || fail "no Timer OFF line from keypad Enter in ${#MESSAGES[@]} lines"
log "Enter pressed Timer ON, keypad Enter pressed Timer OFF"

wmctrl -i -c "$WINDOW"
app_wait_exit 20 || fail "still running 20 s after the close request"
