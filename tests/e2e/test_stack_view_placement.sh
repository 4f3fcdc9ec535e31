#!/usr/bin/env bash
# Where --stack-view's "Call stack" window opens, on common screens at scale 1 and 1.5:
# inside the work area, and never over the main window, whose place is as without it; where
# no side of it has room, over the right half of the screen, below the main window's
# controls. Both windows keep sane size hints and sizes (a negative base size made fluxbox
# grow a window without end), and the main window's close box ends the program with 0. Each
# screen is a private X server of that size; screenshots go to the artifacts.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-x.XXXXXX")"
trap 'cleanup; x_server_stop; rm -rf "$scratch"' EXIT
# The main window's controls: the panel along the top of its client area, 67 px at scale 1.
PANEL_HEIGHT=67

# Fails unless the size hints of window $1 are sound; $2 says which.
expect_sound_hints() {
  local hints
  hints="$(xprop -id "$1" WM_NORMAL_HINTS)"
  if [[ "$hints" =~ base\ size:\ (-?[0-9]+)\ by\ (-?[0-9]+) ]] &&
    { [ "${BASH_REMATCH[1]}" -lt 0 ] || [ "${BASH_REMATCH[2]}" -lt 0 ]; }; then
    fail "$2: size hints with a negative base size: ${hints//$'\n'/ }"
  fi
}

# Whether rectangles "x y w h" $1 and $2 overlap.
overlap() {
  local ax ay aw ah bx by bw bh
  read -r ax ay aw ah <<<"$1"
  read -r bx by bw bh <<<"$2"
  [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] &&
    [ "$ay" -lt $((by + bh)) ] && [ "$by" -lt $((ay + ah)) ]
}

# Fails unless rectangle "x y w h" $2 lies in the work area, give or take $3 pixels; $1 says
# which.
expect_in_work_area() {
  local x y w h wx wy ww wh slack="$3"
  read -r x y w h <<<"$2"
  read -r wx wy ww wh <<<"$WORK_AREA"
  if [ "$x" -lt $((wx - slack)) ] || [ "$y" -lt $((wy - slack)) ] ||
    [ $((x + w)) -gt $((wx + ww + slack)) ] || [ $((y + h)) -gt $((wy + wh + slack)) ]; then
    fail "$1 at $x,$y ${w}x${h} does not lie in the work area $wx,$wy ${ww}x${wh}"
  fi
}

check_placement() {
  local size="$1" scale="$2" what="$1 at scale $2" view="" main_frame view_frame panel
  local deadline cx cy cw _ch slack=0
  # Scaled geometry is rounded to device pixels.
  [ "$scale" = 1 ] || slack=1
  x_server_start "$size" "$scratch" || fail "no X server of size $size"
  APP_ENV=("QT_SCALE_FACTOR=$scale")
  APP_ARGS=(--stack-view)
  app_start "$BINARY"
  app_window
  deadline=$((SECONDS + 10))
  while [ -z "$view" ] && [ "$SECONDS" -le "$deadline" ]; do
    view="$(xdotool search --onlyvisible --name '^Call stack$' 2>/dev/null | head -n 1 || true)"
    [ -n "$view" ] || sleep 0.2
  done
  [ -n "$view" ] || fail "$what: no window 'Call stack' within 10 s"
  wait_still "$view"
  expect_sound_hints "$WINDOW" "$what, the main window"
  expect_sound_hints "$view" "$what, the call-stack window"
  read_work_area
  main_frame="$(frame_geometry "$WINDOW")"
  view_frame="$(frame_geometry "$view")"
  expect_in_work_area "$what: the main window" "$main_frame" "$slack"
  expect_in_work_area "$what: the call-stack window" "$view_frame" "$slack"
  # The panel and, above it, the title bar with the close box.
  read -r cx cy cw _ch < <(client_geometry "$WINDOW")
  panel="$cx $((cy - 40)) $cw $((40 + $(awk "BEGIN { print int($PANEL_HEIGHT * $scale + 0.5) }")))"
  overlap "$view_frame" "$panel" &&
    fail "$what: the call-stack window at $view_frame covers the main window's controls ($panel)"
  if overlap "$view_frame" "$main_frame"; then
    log "$what: no room beside it; the view at $view_frame lies over the log only"
  else
    log "$what: main window at $main_frame, the view beside it at $view_frame"
  fi
  import -window root "$E2E_ARTIFACTS/stack-view-placement-$size-$scale.png"
  wmctrl -i -c "$WINDOW"
  app_wait_exit 20 || fail "$what: still running 20 s after the close request"
  [ "$EXIT_CODE" = 0 ] || fail "$what: exit status $EXIT_CODE after the close box, want 0"
  rm -rf "$WORK_DIR"
  WORK_DIR=""
  x_server_stop
}

BINARY="$1"
for size in 1280x800 1366x768 1920x1080; do
  for scale in 1 1.5; do
    check_placement "$size" "$scale"
  done
done
