#!/usr/bin/env bash
# The window under the window manager: it first appears with its frame at the
# stored 205,191; a move sticks, a resize never moves it, maximize fills the
# work area the window manager publishes (the screen less its panels) and
# restore brings the earlier geometry back, as do minimize and restore.
# Screenshots of each state go to the artifacts.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# Fails unless the client area is "x y width height" as wanted.
expect_geometry() {
  local what="$1" want="$2" now
  now="$(client_geometry "$WINDOW")"
  [ "$now" = "$want" ] || fail "$what: client area at $now, want $want"
  log "$what: client area at $now"
}

app_start "$1"
app_window

read -r fx fy _fw _fh < <(frame_geometry "$WINDOW")
[ "$fx $fy" = "205 191" ] || fail "the frame first appears at $fx,$fy, want the stored 205,191"
read -r _x _y width height < <(client_geometry "$WINDOW")
[ "$width $height" = "688 446" ] || fail "client area ${width}x${height}, want 688x446"
log "first placement: frame at $fx,$fy, client ${width}x${height}"

xdotool windowmove "$WINDOW" 300 250
wait_still "$WINDOW"
read -r mx my _w _h < <(client_geometry "$WINDOW")
[ "$mx $my" != "206 211" ] || fail "the move did not take"
expect_geometry "moved" "$mx $my 688 446"
import -window root "$E2E_ARTIFACTS/wm-moved.png"

xdotool windowsize "$WINDOW" 800 600
wait_still "$WINDOW"
sleep 0.5 # time for a wrong jump back to show
wait_still "$WINDOW"
expect_geometry "resized after the move" "$mx $my 800 600"
import -window root "$E2E_ARTIFACTS/wm-resized.png"

wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
wait_still "$WINDOW"
sleep 0.5
wait_still "$WINDOW"
read -r fx fy fw fh < <(frame_geometry "$WINDOW")
read -r cx cy cw ch < <(client_geometry "$WINDOW")
read_work_area
read -r wx wy ww wh <<<"$WORK_AREA"
# Some window managers (icewm) push a maximized window's borders past the work area's
# edges: the frame covers the work area, and the client area lies within it.
if [ "$fx" -gt "$wx" ] || [ "$fy" -gt "$wy" ] || [ $((fx + fw)) -lt $((wx + ww)) ] ||
  [ $((fy + fh)) -lt $((wy + wh)) ] || [ "$cx" -lt "$wx" ] || [ "$cy" -lt "$wy" ] ||
  [ $((cx + cw)) -gt $((wx + ww)) ] || [ $((cy + ch)) -gt $((wy + wh)) ]; then
  fail "maximized: frame at $fx,$fy ${fw}x${fh}, client at $cx,$cy ${cw}x${ch};" \
    "want the frame to cover the work area $wx,$wy ${ww}x${wh} and the client to lie in it"
fi
log "maximized: frame at $fx,$fy ${fw}x${fh} fills the work area $wx,$wy ${ww}x${wh}"
import -window root "$E2E_ARTIFACTS/wm-maximized.png"

wmctrl -i -r "$WINDOW" -b remove,maximized_vert,maximized_horz
wait_still "$WINDOW"
sleep 0.5
wait_still "$WINDOW"
expect_geometry "restored" "$mx $my 800 600"
import -window root "$E2E_ARTIFACTS/wm-restored.png"

xdotool windowminimize "$WINDOW"
sleep 0.5
xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "the window did not minimize"
wmctrl -i -a "$WINDOW"
wait_still "$WINDOW"
sleep 0.5
wait_still "$WINDOW"
expect_geometry "minimized and restored" "$mx $my 800 600"

# The window still works where it now is: "Timer ON" writes its line.
save_log_after_timer_on "$WINDOW" 10 "moved, resized, maximized and minimized"
expect_log_starts_with_timer_on "moved, resized, maximized and minimized"
expect_geometry "after the clicks" "$mx $my 800 600"

wmctrl -i -c "$WINDOW"
app_wait_exit 20 || fail "still running 20 s after the window manager asked it to close"
log "closed, exit code $EXIT_CODE"
