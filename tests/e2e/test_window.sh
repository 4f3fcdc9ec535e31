#!/usr/bin/env bash
# The window as it opens: caption, client size, an empty log saved as an empty
# file named after the time, and closing through the window manager.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

app_start "$1"
app_window

caption="$(xdotool getwindowname "$WINDOW")"
[[ "$caption" =~ ^Vantrel\ Problem\ {11}[^\ ] ]] ||
  fail "caption '$caption' is not 'Vantrel Problem', eleven blanks and a credit"
log "caption '$caption'"

read -r _x _y width height < <(client_geometry "$WINDOW")
if [ "$width" != 688 ] || [ "$height" != 446 ]; then
  fail "client area ${width}x${height}, want 688x446"
fi

# Nothing is logged before the first command, so the first save is empty.
save_log "$WINDOW" 10
[ -n "$SAVED" ] || fail "SaveLog wrote no file within 10 s"
[[ "$SAVED" =~ ^[0-9]{8}_[0-9]{6}\.log$ ]] || fail "log file name '$SAVED' is not YYYYMMDD_HHNNSS.log"
[ ! -s "$WORK_DIR/$SAVED" ] || fail "$SAVED holds $(wc -c <"$WORK_DIR/$SAVED") bytes, want 0"
# The name is the local time of the save; allow for a slow machine.
named="$(date -d "${SAVED:0:8} ${SAVED:9:2}:${SAVED:11:2}:${SAVED:13:2}" +%s)"
skew=$(($(date +%s) - named))
[ "${skew#-}" -le 120 ] || fail "$SAVED names a time ${skew}s away from now"
log "saved empty $SAVED"

import -window root "$E2E_ARTIFACTS/window.png"

wmctrl -i -c "$WINDOW"
app_wait_exit 20 || fail "still running 20 s after the window manager asked it to close"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after closing, want 0"
# The log is not saved on the way out.
[ "$(find "$WORK_DIR" -maxdepth 1 -name '*.log' | wc -l)" = 1 ] || fail "a log was saved on the way out"
log "closed by the window manager, exit code 0"
