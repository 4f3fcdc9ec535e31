#!/usr/bin/env bash
# Start-up without a usable window system: no DISPLAY, a display where no
# server answers, a server that refuses us, a Wayland display whose socket is
# missing or stale or cannot be looked for, a platform plugin that cannot
# start. Each ends with one line on stderr that names the cause and exit
# status 1, never an abort, and a trace begun is left whole. A stale Wayland
# socket beside a working X display is told in one line, and the window opens.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-e2e.XXXXXX")"
trap 'x_server_stop; cleanup' EXIT

# Runs the program with the given environment changes (env's options first)
# and checks its exit status, that stderr is one line, and that the line matches $2.
expect_failure() {
  local what="$1" want="$2" code=0 lines
  shift 2
  (cd "$WORK_DIR" && timeout 30 env "$@" "$binary" >"$WORK_DIR/out" 2>"$WORK_DIR/err") || code=$?
  [ "$code" = 1 ] || fail "$what: exit status $code, want 1 ($(head -c 300 "$WORK_DIR/err"))"
  lines="$(wc -l <"$WORK_DIR/err")"
  [ "$lines" = 1 ] || fail "$what: $lines lines on stderr, want 1: $(head -c 500 "$WORK_DIR/err")"
  grep -q -- "$want" "$WORK_DIR/err" || fail "$what: '$(cat "$WORK_DIR/err")' does not say '$want'"
  log "$what: exit 1, '$(cat "$WORK_DIR/err")'"
}

expect_failure "DISPLAY unset" "^Vantrel: cannot open a display: DISPLAY is not set$" \
  -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM

# A trace begun before the window system failed to start is left a whole document.
code=0
(cd "$WORK_DIR" && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" \
  --trace start.json >/dev/null 2>err) || code=$?
[ "$code" = 1 ] || fail "--trace without a display: exit status $code, want 1"
/usr/bin/python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$WORK_DIR/start.json" ||
  fail "--trace without a display: not a whole JSON document: $(head -c 200 "$WORK_DIR/start.json")"
log "--trace without a display: exit 1, the trace a whole document of $(wc -c <"$WORK_DIR/start.json") bytes"

# A display number with neither a socket nor a lock file: nobody serves it.
free=""
for n in $(seq 900 999); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then free=$n; break; fi
done
[ -n "$free" ] || fail "no free display number in 900-999"
expect_failure "no server at the display" "^Vantrel: cannot open a display: no X server answers at DISPLAY=:$free$" \
  -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$free"

# A server that admits only holders of its cookie; we hold none.
scratch="$WORK_DIR/x"
mkdir -p "$scratch"
xauth -q -f "$scratch/cookie" add :0 MIT-MAGIC-COOKIE-1 "$(mcookie)"
Xvfb -displayfd 3 -auth "$scratch/cookie" -screen 0 640x480x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
X_SERVER_PID=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "the refusing Xvfb did not start"
refusing=":$(tr -d '\n' <"$scratch/display")"
expect_failure "a server that refuses us" "^Vantrel: cannot open a display: the X server at DISPLAY=$refusing refused the connection: ." \
  -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$refusing" XAUTHORITY=/dev/null
x_server_stop

expect_failure "a platform plugin that is not there" "^Vantrel: the window system failed to start: .*nowhere" \
  QT_QPA_PLATFORM=nowhere

# Wayland: a socket nobody made, a socket left behind by a compositor that is
# gone (bound, never listened on), and no runtime directory to look in. With no
# X display, a named Wayland display is the one to open, platform chosen or not.
runtime="$WORK_DIR/runtime"
mkdir -m 700 "$runtime"
/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$runtime/vantrel-stale"
expect_failure "Wayland, no socket" \
  "^Vantrel: cannot open a display: no Wayland compositor answers at WAYLAND_DISPLAY=vantrel-missing ($runtime/vantrel-missing: No such file" \
  -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=vantrel-missing XDG_RUNTIME_DIR="$runtime"
expect_failure "Wayland, a stale socket, no platform chosen" \
  "^Vantrel: cannot open a display: no Wayland compositor answers at WAYLAND_DISPLAY=vantrel-stale ($runtime/vantrel-stale: Connection refused)$" \
  -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=vantrel-stale XDG_RUNTIME_DIR="$runtime"
expect_failure "Wayland, no runtime directory" \
  "^Vantrel: cannot open a display: XDG_RUNTIME_DIR is not set, in which WAYLAND_DISPLAY=vantrel-stale would lie$" \
  -u DISPLAY -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=vantrel-stale

# A stale Wayland socket beside a working X display: Qt tries Wayland first and falls back
# to X11; what it said of Wayland becomes one line of ours, and the window opens.
APP_ENV=(-u QT_QPA_PLATFORM WAYLAND_DISPLAY=vantrel-stale XDG_RUNTIME_DIR="$runtime")
failures_dir="$WORK_DIR" # app_start makes a work directory of its own
trap 'x_server_stop; cleanup; rm -rf "$failures_dir"' EXIT
app_start "$binary"
app_window
want="Vantrel: no Wayland compositor answers at WAYLAND_DISPLAY=vantrel-stale ($runtime/vantrel-stale: Connection refused); the window opens on the X display DISPLAY=$DISPLAY"
[ "$(cat "$WORK_DIR/app.out")" = "$want" ] ||
  fail "a stale Wayland socket beside X: the program said '$(head -c 500 "$WORK_DIR/app.out")', want '$want'"
log "a stale Wayland socket beside X: the window opened, '$(cat "$WORK_DIR/app.out")'"
wmctrl -i -c "$WINDOW"
app_wait_exit 20 || fail "a stale Wayland socket beside X: still running 20 s after the close request"
