# shellcheck shell=bash
# Starts a private X server with a window manager: Xvfb on a display it picks
# itself (it writes the number once it accepts connections, so none is
# guessed) and a window manager on it, openbox unless E2E_WINDOW_MANAGER names
# another of X_WINDOW_MANAGERS. Sourced by run.sh, by tests that need a screen
# of another size, and by the benchmarks (the display alone).
#   x_server_start WIDTHxHEIGHT SCRATCH_DIR    sets DISPLAY, X_SERVER_PID, X_WM_PID
#   x_display_start WIDTHxHEIGHT SCRATCH_DIR   the same without the window manager
#   x_server_stop
# Returns 2 with a message on stderr when either does not come up. The window
# manager counts as up once it has announced itself by its own name through
# _NET_SUPPORTING_WM_CHECK (wmctrl -m); it keeps its settings in
# SCRATCH_DIR/wm-home, never in the user's home.

X_WINDOW_MANAGERS=(openbox xfwm4 icewm fluxbox)
X_SERVER_PID=""
X_WM_PID=""

x_display_start() {
  local size="$1" scratch="$2"
  # Emptied here, not by the redirection below: that runs in the background, and a number
  # left by an earlier server in the same scratch would be read as this one's.
  : >"$scratch/display"
  # -noreset: an X server resets when its last client leaves, and refuses connections while it
  # does; the first `wmctrl -m` below can leave before the window manager has connected.
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" \
    2>"$scratch/xvfb.err" &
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
  local scratch="$2" wm="${E2E_WINDOW_MANAGER:-openbox}" home="$2/wm-home" command
  case "$wm" in
    openbox) command=(openbox --sm-disable) ;;
    # xfwm4 reads its settings through xfconf on a session bus and quits without one; it
    # gets one of its own, which ends with it. The compositor stays off, so screenshots of
    # the root window show what is on the screen.
    xfwm4) command=(dbus-run-session -- xfwm4 --compositor=off) ;;
    icewm) command=(icewm) ;;
    fluxbox) command=(fluxbox) ;;
    *)
      echo "e2e: unknown window manager '$wm' (one of ${X_WINDOW_MANAGERS[*]})" >&2
      return 2
      ;;
  esac
  x_display_start "$@" || return 2
  mkdir -p "$home"
  # A window manager, for the frame, the close request and focus on click. No
  # accessibility bridge: it would start an accessibility bus that outlives the test.
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    NO_AT_BRIDGE=1 "${command[@]}" >"$scratch/$wm.log" 2>&1 &
  X_WM_PID=$!
  for _ in $(seq 100); do
    wmctrl -m 2>/dev/null | grep -qi "^Name: $wm" && return 0
    kill -0 "$X_WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "e2e: $wm did not start: $(tail -n 3 "$scratch/$wm.log")" >&2
  kill -0 "$X_SERVER_PID" 2>/dev/null ||
    echo "e2e: the X server on $DISPLAY had ended: $(tail -n 3 "$scratch/xvfb.err")" >&2
  return 2
}

# The X server goes first: a window manager ends with its display, and one started
# under dbus-run-session ends its bus only when it ends itself.
x_server_stop() {
  if [ -n "$X_SERVER_PID" ]; then
    kill "$X_SERVER_PID" 2>/dev/null || true
    # Gone before the next one starts: a server that ends removes its display's socket,
    # which may by then be the next server's, given the same number.
    for _ in $(seq 50); do
      kill -0 "$X_SERVER_PID" 2>/dev/null || break
      sleep 0.1
    done
  fi
  if [ -n "$X_WM_PID" ]; then
    for _ in $(seq 50); do
      kill -0 "$X_WM_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$X_WM_PID" 2>/dev/null || true
  fi
  X_WM_PID=""
  X_SERVER_PID=""
}
