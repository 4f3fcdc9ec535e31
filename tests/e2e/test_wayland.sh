#!/usr/bin/env bash
# The program natively on Wayland, with no X display: under a headless weston
# of its own (a private runtime directory), started as the README says, the
# window maps and its heartbeat moves (the compositor's screenshots), "Timer
# ON" and "SaveLog" pressed through the accessibility bus save a log that
# starts with the Timer ON line, and "Close()" pressed there ends the program
# with status 0. Started again with no platform named, it takes the Wayland
# display by itself, and "Application->Terminate()" ends it with status 0.
# Skipped, with weston's last words, only when weston cannot start here.

# A private D-Bus session for this test alone, before anything else runs.
if [ -z "${VANTREL_E2E_SESSION_BUS:-}" ]; then
  exec env VANTREL_E2E_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

for tool in weston weston-screenshooter; do
  command -v "$tool" >/dev/null || fail "$tool missing (bash scripts/setup.sh test)"
done

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
compositor_pid=""
runtime="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-wayland.XXXXXX")"
chmod 700 "$runtime"
trap 'cleanup; kill "$bus_pid" $compositor_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$runtime"' EXIT

# No panel and a plain background: between two screenshots only the program
# changes pixels. --debug lets weston-screenshooter take screenshots; pixman
# draws them, where headless weston would otherwise draw nothing.
cat >"$runtime/weston.ini" <<'EOF'
[shell]
panel-position=none
background-color=0xff203040
EOF
socket=vantrel-e2e
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --width=1280 \
  --height=1024 --idle-time=0 --debug --config="$runtime/weston.ini" --socket="$socket" \
  >"$runtime/weston.log" 2>&1 &
compositor_pid=$!
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$compositor_pid" 2>/dev/null || break
  sleep 0.1
done
[ -S "$runtime/$socket" ] ||
  skip "weston did not start here: $(grep -v '^ *$' "$runtime/weston.log" | tail -n 1)"

# Writes a screenshot of the whole output to $1.
screenshot() {
  rm -f "$runtime"/shots/*.png
  mkdir -p "$runtime/shots"
  (cd "$runtime/shots" && XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" weston-screenshooter) ||
    fail "weston-screenshooter failed"
  mv "$runtime"/shots/*.png "$1"
}

# The shell draws its background after the socket appears.
sleep 1
screenshot "$runtime/empty.png"

# The command the README gives, in the environment a Wayland session has.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
APP_ENV=(-u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland)
app_start "$1"

# Mapped: most of the window's 688x446 client area covers the background.
deadline=$((SECONDS + 30))
while :; do
  app_alive || fail "program ended before its window mapped: $(tail -n 5 "$WORK_DIR/app.out")"
  screenshot "$WORK_DIR/mapped.png"
  pixels_differing "$runtime/empty.png" "$WORK_DIR/mapped.png"
  [ "$DIFFERING" -lt 150000 ] || break
  [ "$SECONDS" -le "$deadline" ] || fail "no window on the compositor's output within 30 s ($DIFFERING pixels changed)"
  sleep 0.5
done
log "window mapped: $DIFFERING pixels differ from the empty output"
cp "$WORK_DIR/mapped.png" "$E2E_ARTIFACTS/wayland.png"

# The heartbeat is all that moves.
sleep 1
screenshot "$WORK_DIR/beat-1.png"
sleep 1
screenshot "$WORK_DIR/beat-2.png"
pixels_differing "$WORK_DIR/beat-1.png" "$WORK_DIR/beat-2.png"
[ "$DIFFERING" -gt 0 ] || fail "the heartbeat stands still: two screenshots a second apart are the same"
log "heartbeat moves: $DIFFERING pixels changed in a second"

press() {
  local code=0
  timeout 60 /usr/bin/python3 "$(dirname "$0")/press_buttons.py" "$@" || code=$?
  [ "$code" = 0 ] || fail "pressing $* through the accessibility bus failed (exit $code)"
}

touch "$WORK_DIR/.before-save"
sleep 0.05
press "Timer ON" "SaveLog"
SAVED=""
deadline=$((SECONDS + 20))
while [ -z "$SAVED" ] && [ "$SECONDS" -le "$deadline" ]; do
  sleep 0.1
  SAVED="$(find "$WORK_DIR" -maxdepth 1 -name '*.log' -newer "$WORK_DIR/.before-save" -printf '%f\n' | tail -n 1)"
done
[ -n "$SAVED" ] || fail "SaveLog wrote no file within 20 s"
sleep 0.2
expect_log_starts_with_timer_on "the log saved on Wayland"
log "saved $SAVED, ${#MESSAGES[@]} lines, the first '${MESSAGES[0]}'"

press "Close()"
app_wait_exit 30 || fail "still running 30 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Close(), want 0"
log "Close() ended the program with status 0"

rm -rf "$WORK_DIR"
APP_ENV=(-u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket")
app_start "$1"
press "Application->Terminate()"
app_wait_exit 30 || fail "still running 30 s after Application->Terminate()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Application->Terminate() with no platform named, want 0: $(tail -n 3 "$WORK_DIR/app.out")"
log "with no platform named it ran on Wayland; Application->Terminate() ended it with status 0"
