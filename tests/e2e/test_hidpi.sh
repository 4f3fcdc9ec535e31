#!/usr/bin/env bash
# High DPI: at QT_SCALE_FACTOR 1.5 on a 1280x900 screen the whole window, its
# right and bottom edges with SaveLog and the close box included, lies in the
# work area; at 2, set by QT_SCALE_FACTOR or by the X resource Xft.dpi 192, the
# layout is scaled as a whole (a 1376x892 client area, and the buttons where
# the scaled layout puts them). At each scale the window keeps that size and
# ends on the window manager's close request. Each runs on a private X server
# of that size; screenshots go to the artifacts.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-x.XXXXXX")"
trap 'cleanup; x_server_stop; rm -rf "$scratch"' EXIT

# Fails unless the client area is $2 (WIDTHxHEIGHT) within a device pixel, to which
# scaled geometry is rounded; $1 says when.
expect_client_size() {
  local when="$1" want="$2" cw ch
  read -r _x _y cw ch < <(client_geometry "$WINDOW")
  local dw=$((cw - ${want%x*})) dh=$((ch - ${want#*x}))
  if [ "${dw#-}" -gt 1 ] || [ "${dh#-}" -gt 1 ]; then
    fail "$when: client area ${cw}x${ch}, want $want"
  fi
}

# Runs the program on a private screen of size $1, scaled as $2 says (NAME=value: an
# environment variable of the program, or the X resource Xft.dpi), which makes its
# layout $3 times as large, and checks it.
check_scale() {
  local size="$1" how="$2" scale="$3" want_client="$4" wx wy ww wh fx fy fw fh
  local tag="${how//[^A-Za-z0-9.]/}"
  x_server_start "$size" "$scratch" || fail "no X server of size $size"
  APP_ENV=()
  case "$how" in
    # The resource as xrdb stores it, a tab after the colon: Qt reads it only in that form.
    Xft.dpi=*)
      xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "${how#*=}")"
      ;;
    *) APP_ENV=("$how") ;;
  esac
  export E2E_SCALE="$scale"
  app_start "$BINARY"
  app_window
  expect_client_size "$how" "$want_client"
  # A negative base size in the size hints is what makes fluxbox grow the window without
  # end; other window managers let it pass, so it is checked under each.
  local hints
  hints="$(xprop -id "$WINDOW" WM_NORMAL_HINTS)"
  if [[ "$hints" =~ base\ size:\ (-?[0-9]+)\ by\ (-?[0-9]+) ]] &&
    { [ "${BASH_REMATCH[1]}" -lt 0 ] || [ "${BASH_REMATCH[2]}" -lt 0 ]; }; then
    fail "$how: size hints with a negative base size: ${hints//$'\n'/ }"
  fi
  read -r fx fy fw fh < <(frame_geometry "$WINDOW")
  read_work_area
  read -r wx wy ww wh <<<"$WORK_AREA"
  if [ "$fx" -lt "$wx" ] || [ "$fy" -lt "$wy" ] || [ $((fx + fw)) -gt $((wx + ww)) ] ||
    [ $((fy + fh)) -gt $((wy + wh)) ]; then
    fail "$how: frame at $fx,$fy ${fw}x${fh} does not lie in the work area $wx,$wy ${ww}x${wh}"
  fi
  log "$how on $size: frame at $fx,$fy ${fw}x${fh}, client $(client_geometry "$WINDOW")"
  import -window root "$E2E_ARTIFACTS/hidpi-$tag.png"

  save_log_after_timer_on "$WINDOW" 15 "$how, clicking where the scaled layout puts the buttons"
  expect_log_starts_with_timer_on "$how"
  # A window that grows after it has settled shows only now.
  expect_client_size "$how, after the clicks" "$want_client"

  wmctrl -i -c "$WINDOW"
  app_wait_exit 20 || fail "$how: still running 20 s after the close request"
  rm -rf "$WORK_DIR"
  WORK_DIR=""
  x_server_stop
}

BINARY="$1"
check_scale 1280x900 QT_SCALE_FACTOR=1.5 1.5 1032x669
check_scale 1600x1200 QT_SCALE_FACTOR=2 2 1376x892
check_scale 1600x1200 Xft.dpi=192 2 1376x892
