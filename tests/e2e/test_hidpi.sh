#!/usr/bin/env bash
# High DPI: at QT_SCALE_FACTOR 1.5 on a 1280x900 screen the whole window, its
# right and bottom edges with SaveLog and the close box included, lies on the
# screen; at 2 the layout is scaled as a whole (a 1376x892 client area, and
# the buttons where the scaled layout puts them). Each runs on a private X
# server of that size; screenshots go to the artifacts.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-x.XXXXXX")"
trap 'cleanup; x_server_stop; rm -rf "$scratch"' EXIT

# Runs the program at scale $2 on a private screen of size $1 and checks it.
check_scale() {
  local size="$1" scale="$2" want_client="$3" sw sh fx fy fw fh cw ch
  x_server_start "$size" "$scratch" || fail "no X server of size $size"
  export QT_SCALE_FACTOR="$scale" E2E_SCALE="$scale"
  app_start "$BINARY"
  app_window
  read -r _x _y cw ch < <(client_geometry "$WINDOW")
  # Scaled geometry is rounded to whole device pixels.
  local dw=$((cw - ${want_client%x*})) dh=$((ch - ${want_client#*x}))
  if [ "${dw#-}" -gt 1 ] || [ "${dh#-}" -gt 1 ]; then
    fail "scale $scale: client area ${cw}x${ch}, want $want_client"
  fi
  read -r fx fy fw fh < <(frame_geometry "$WINDOW")
  sw="${size%x*}"
  sh="${size#*x}"
  if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt "$sw" ] || [ $((fy + fh)) -gt "$sh" ]; then
    fail "scale $scale: frame at $fx,$fy ${fw}x${fh} does not lie on the ${size} screen"
  fi
  log "scale $scale on $size: frame at $fx,$fy ${fw}x${fh}, client ${cw}x${ch}"
  import -window root "$E2E_ARTIFACTS/hidpi-scale$scale.png"

  save_log_after_timer_on "$WINDOW" 15 "scale $scale, clicking where the scaled layout puts the buttons"
  expect_log_starts_with_timer_on "scale $scale"

  wmctrl -i -c "$WINDOW"
  app_wait_exit 20 || fail "scale $scale: still running 20 s after the close request"
  rm -rf "$WORK_DIR"
  WORK_DIR=""
  x_server_stop
}

BINARY="$1"
check_scale 1280x900 1.5 1032x669
check_scale 1600x1200 2 1376x892
