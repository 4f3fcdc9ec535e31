# shellcheck shell=bash
# Starts a private X server with a window manager: Xvfb on a display it picks
# itself (it writes the number once it accepts connections, so none is
# guessed) and openbox on it. Sourced by run.sh, by tests that need a
# screen of another size, and by the benchmarks (the display alone).
#   x_server_start WIDTHxHEIGHT SCRATCH_DIR    sets DISPLAY, X_SERVER_PID, X_WM_PID
#   x_display_start WIDTHxHEIGHT SCRATCH_DIR   the same without the window manager
#   x_server_stop
# Returns 2 with a message on stderr when either does not come up.

X_SERVER_PID=""
X_WM_PID=""

x_display_start() {
  local size="$1" scratch="$2"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.err" &
  X_SERVER_PID=$!
  for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$X_SERVER_PID" 2>/dev/null || { cat "$scratch/xvfb.err" >&2; return 2; }
    sleep 0.1
  done
  [ -s "$scratch/display" ] || { echo "e2e: Xvfb did not start" >&2; return 2; }
  DISPLAY=":$(tr -d '\n' <"$scratch/display")"
  export DISPLAY
}

x_server_start() {
  local scratch="$2"
  x_display_start "$@" || return 2
  # A window manager, for the frame, the close request and focus on click.
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  X_WM_PID=$!
  for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "e2e: openbox did not start" >&2
  return 2
}

x_server_stop() {
  if [ -n "$X_WM_PID" ]; then kill "$X_WM_PID" 2>/dev/null || true; fi
  if [ -n "$X_SERVER_PID" ]; then kill "$X_SERVER_PID" 2>/dev/null || true; fi
  X_WM_PID=""
  X_SERVER_PID=""
}
