# shellcheck shell=bash disable=SC2034  # globals here are read by the tests
# Helpers shared by the real-window tests; sourced by each tests/e2e/test_*.sh.
# A test runs under tests/e2e/run.sh, which provides DISPLAY (Xvfb and a window
# manager) and E2E_ARTIFACTS, and passes the program's path as the first argument.
# Exit codes of a test: 0 passed; 1 failed; 77 (E2E_SKIP, through skip) skipped:
# the test, or a part of it, could not run here, for a reason printed above.
# A skip is no failure; run.sh counts it apart from passes and failures.

set -euo pipefail

E2E_SKIP=77
E2E_NAME="$(basename "$0" .sh)"
E2E_ARTIFACTS="${E2E_ARTIFACTS:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/artifacts}"
APP_PID=""
WORK_DIR=""
WINDOW=""
SAVED=""
DIFFERING=0
EXIT_CODE=""
MESSAGES=()
STANDSTILL_SECONDS=""
WORK_AREA=""
# Extra environment for the program, NAME=value words, a command it runs under
# (a checker and its options), and its arguments, set before app_start.
APP_ENV=()
APP_RUNNER=()
APP_ARGS=()

# Where the controls lie on the client area, at 96 DPI: left top width height.
declare -A CONTROL=(
  [Button1]="60 37 113 25"
  [Button2]="190 37 113 25"
  [CheckBox1]="60 8 259 17"
  [Button3]="332 37 133 25"
  [Button4]="482 37 175 25"
  [CheckBox2]="332 8 283 17"
  [Button5]="582 4 75 25"
)

log() { echo "[$E2E_NAME ${SECONDS}s] $*"; }

fail() {
  log "FAIL: $*"
  keep_evidence
  exit 1
}

skip() {
  log "SKIP: $*"
  exit "$E2E_SKIP"
}

# On failure the work directory (saved logs, program output) goes next to the
# screenshots, so a CI run can be diagnosed afterwards.
keep_evidence() {
  if [ -n "$WORK_DIR" ] && [ -d "$WORK_DIR" ]; then
    mkdir -p "$E2E_ARTIFACTS/$E2E_NAME"
    cp -r "$WORK_DIR"/. "$E2E_ARTIFACTS/$E2E_NAME/" 2>/dev/null || true
    log "kept $WORK_DIR in $E2E_ARTIFACTS/$E2E_NAME"
  fi
}

cleanup() {
  if app_alive; then
    kill -KILL "$APP_PID" 2>/dev/null || true
    { wait "$APP_PID"; } 2>/dev/null || true
  fi
  if [ -n "$WORK_DIR" ]; then
    rm -rf "$WORK_DIR"
  fi
}
trap cleanup EXIT
# Run the EXIT trap when the runner's time limit stops us.
trap 'exit 1' INT TERM

# Starts the program in a fresh directory of its own (it saves its logs into
# the current directory). Sets APP_PID and WORK_DIR.
app_start() {
  local binary="$1"
  [ -x "$binary" ] || fail "no program at $binary"
  binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
  WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-e2e.XXXXXX")"
  (cd "$WORK_DIR" && exec env "${APP_ENV[@]}" "${APP_RUNNER[@]}" "$binary" "${APP_ARGS[@]}" >"$WORK_DIR/app.out" 2>&1) &
  APP_PID=$!
  mkdir -p "$E2E_ARTIFACTS"
}

# A child that has exited stays a zombie until it is waited for, so /proc
# alone would call it alive.
app_alive() {
  [ -n "$APP_PID" ] && [ -r "/proc/$APP_PID/stat" ] &&
    [ "$(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null)" != "Z" ]
}

# Waits up to $1 seconds for the program to end and sets EXIT_CODE to its exit
# code; returns 1 when it is still running then.
app_wait_exit() {
  local deadline=$((SECONDS + $1))
  while app_alive; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
  EXIT_CODE=0
  wait "$APP_PID" || EXIT_CODE=$?
  APP_PID=""
}

# Finds the program's main window by its caption within 30 s; sets WINDOW.
app_window() {
  local deadline=$((SECONDS + 30))
  WINDOW=""
  while [ -z "$WINDOW" ]; do
    app_alive || fail "program ended before its window appeared: $(tail -n 5 "$WORK_DIR/app.out")"
    [ "$SECONDS" -le "$deadline" ] || fail "no window named 'Vantrel Problem' within 30 s"
    WINDOW="$(xdotool search --onlyvisible --name '^Vantrel Problem' 2>/dev/null | head -n 1 || true)"
    [ -n "$WINDOW" ] || sleep 0.2
  done
  # The window manager frames and places a window after it is mapped; click
  # positions hold only once the client area stays put.
  wait_still "$WINDOW"
}

# Sets VIEW to the call-stack window (--stack-view), once it is on the screen and stays put.
find_view() {
  VIEW=""
  for _ in $(seq 50); do
    VIEW="$(xdotool search --onlyvisible --name '^Call stack$' 2>/dev/null | head -n 1 || true)"
    [ -n "$VIEW" ] && break
    sleep 0.2
  done
  [ -n "$VIEW" ] || fail "no window named 'Call stack' within 10 s"
  wait_still "$VIEW"
}

# Waits up to 10 s until the window's client area stays put for 0.3 s, after
# the window manager has moved, resized or framed it.
wait_still() {
  local deadline=$((SECONDS + 10)) before="" now
  now="$(client_geometry "$1")"
  while [ "$now" != "$before" ] && [ "$SECONDS" -le "$deadline" ]; do
    sleep 0.3
    before="$now"
    now="$(client_geometry "$1")"
  done
}

# Prints "x y width height" of the window's frame (the client area with the
# window manager's decorations) on the screen.
frame_geometry() {
  local x y width height extents left=0 right=0 top=0 bottom=0
  read -r x y width height < <(client_geometry "$1")
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS)"
  if [[ "$extents" =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]]; then
    left="${BASH_REMATCH[1]}" right="${BASH_REMATCH[2]}"
    top="${BASH_REMATCH[3]}" bottom="${BASH_REMATCH[4]}"
  fi
  echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}

# Sets WORK_AREA to "x y width height" of the current desktop's work area: the
# screen less the room the window manager's panels take, as it publishes it
# (_NET_WORKAREA). Fails the test when it publishes none.
read_work_area() {
  local desktop areas
  desktop="$(xprop -root _NET_CURRENT_DESKTOP | sed -n 's/.* = //p')"
  read -ra areas < <(xprop -root _NET_WORKAREA | sed -n 's/.* = //p' | tr -d ',')
  [ "${#areas[@]}" -ge $((4 * ${desktop:-0} + 4)) ] ||
    fail "no work area published: $(xprop -root _NET_WORKAREA)"
  WORK_AREA="${areas[*]:$((4 * ${desktop:-0})):4}"
}

# Prints "x y width height" of the window's client area on the screen.
client_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { print x, y, w, h }'
}

# Prints "x y", the point on the screen where a control is clicked: the middle of
# a button, the box of a check box (which sits at the left edge of the control).
# E2E_SCALE: the program's QT_SCALE_FACTOR.
control_point() {
  local window="$1" control="$2" ox oy _w _h left top width height x y
  read -r ox oy _w _h < <(client_geometry "$window")
  read -r left top width height <<<"${CONTROL[$control]}"
  case "$control" in
    CheckBox*) x=$((left + 8)) ;;
    *) x=$((left + width / 2)) ;;
  esac
  y=$((top + height / 2))
  # At a scale factor the whole layout is scaled: so are the control's places.
  read -r x y < <(awk -v x="$x" -v y="$y" -v s="${E2E_SCALE:-1}" 'BEGIN { printf "%d %d\n", x * s, y * s }')
  echo $((ox + x)) $((oy + y))
}

# Clicks a control (see control_point).
click() {
  local x y
  read -r x y < <(control_point "$1" "$2")
  # No --sync: it waits for motion, and stalls when the pointer is already there.
  xdotool mousemove "$x" "$y" click 1
}

# Grabs a rectangle of the client area (x y width height, client coordinates)
# into a PNG file.
grab() {
  local window="$1" file="$2" x="$3" y="$4" width="$5" height="$6" ox oy _w _h
  read -r ox oy _w _h < <(client_geometry "$window")
  import -window root -crop "${width}x${height}+$((ox + x))+$((oy + y))" +repage "$file"
}

# Grabs the window as a person sees it, frame and title bar included, into a
# PNG file.
grab_window() {
  local x y width height
  read -r x y width height < <(frame_geometry "$1")
  import -window root -crop "${width}x${height}+${x}+${y}" +repage "$2"
}

# The number of pixels in which two images differ.
pixels_differing() {
  local count
  count="$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null || true)"
  [[ "$count" =~ ^[0-9]+$ ]] || fail "compare failed: $count"
  DIFFERING="$count"
}

# Whether the heartbeat label's pixels, grabbed twice a second apart, differ.
heartbeat_moves() {
  local window="$1" tag="$2" a b
  a="$WORK_DIR/heartbeat-$tag-1.png"
  b="$WORK_DIR/heartbeat-$tag-2.png"
  # x 14..58, y 10..23: room for the label to grow to the right as the count
  # gets longer, short of CheckBox1 (x 60), whose hover look could change too.
  grab "$window" "$a" 14 10 44 13
  sleep 1
  grab "$window" "$b" 14 10 44 13
  pixels_differing "$a" "$b"
  [ "$DIFFERING" -gt 0 ]
}

# The most recently named log file in the work directory, or nothing. Names
# carry the time of saving, so their order is the order of saving.
newest_log() {
  find "$WORK_DIR" -maxdepth 1 -name '*.log' -printf '%f\n' | sort | tail -n 1
}

# Clicks "SaveLog" and waits up to $2 seconds for a file written after the
# click (the click waits in the queue while a computation runs without
# pumping). Sets SAVED to the file's name, or to nothing when none came in time.
save_log() {
  local window="$1" deadline=$((SECONDS + $2)) marker="$WORK_DIR/.before-save"
  SAVED=""
  touch "$marker"
  sleep 0.05 # keep the marker's time apart from the file's
  click "$window" Button5
  while [ -z "$SAVED" ] && [ "$SECONDS" -le "$deadline" ]; do
    sleep 0.1
    SAVED="$(find "$WORK_DIR" -maxdepth 1 -name '*.log' -newer "$marker" -printf '%f\n' | sort | tail -n 1)"
  done
  # A save does not pump messages and ends within milliseconds; let it finish.
  if [ -n "$SAVED" ]; then sleep 0.2; fi
}

# Reads a log file into MESSAGES, one message a line, stamps taken off. Fails
# the test unless every line is "HH:MM:SS message" ended by CR LF.
read_log() {
  local file="$1" name line lf cr crlf
  name="$(basename "$file")"
  lf="$(tr -cd '\n' <"$file" | wc -c)"
  cr="$(tr -cd '\r' <"$file" | wc -c)"
  crlf="$(grep -c $'\r$' "$file" || true)"
  if [ "$lf" -ne "$cr" ] || [ "$lf" -ne "$crlf" ]; then
    fail "$name: line ends other than CR LF ($lf LF, $cr CR, $crlf CR LF)"
  fi
  if [ -s "$file" ] && [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" != "0a" ]; then
    fail "$name: last line not ended by CR LF"
  fi
  MESSAGES=()
  while IFS= read -r line; do
    line="${line%$'\r'}"
    [[ "$line" =~ ^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\ (.+)$ ]] ||
      fail "$name: line without a time stamp: '$line'"
    MESSAGES+=("${BASH_REMATCH[1]}")
  done <"$file"
}

# Clicks "Timer ON", then "SaveLog", so that the saved log starts with the
# Timer ON line; sets SAVED. Fails the test, its message led by $3, when no
# file comes within $2 seconds.
save_log_after_timer_on() {
  local window="$1" seconds="$2" what="$3"
  click "$window" Button1
  sleep 0.5
  save_log "$window" "$seconds"
  [ -n "$SAVED" ] || fail "$what: SaveLog wrote no file within $seconds s"
}

# Reads the saved log into MESSAGES and fails the test, its message led by $1,
# unless the first line is the one "Timer ON" writes.
expect_log_starts_with_timer_on() {
  read_log "$WORK_DIR/$SAVED"
  [ "${MESSAGES[0]:-}" = "Test Started ------------ Timer ON" ] ||
    fail "$1: first log line '${MESSAGES[0]:-}', want the Timer ON line"
}

# Checks CheckBox1 and clicks "Timer ON": ticks handled inside pumped
# computations then nest until a run waits for a flag that a run below it
# holds, a standstill. Then runs the command given once a second until it
# succeeds, for up to $2 seconds, and sets STANDSTILL_SECONDS to the time it
# took; returns 1 when it never succeeds.
start_standstill() {
  local window="$1" limit="$2" started
  shift 2
  click "$window" CheckBox1
  click "$window" Button1
  started=$SECONDS
  while [ $((SECONDS - started)) -lt "$limit" ]; do
    sleep 1
    if "$@"; then
      STANDSTILL_SECONDS=$((SECONDS - started))
      return 0
    fi
  done
  return 1
}

# Whether a log saved now shows more runs begun than finished: runs are on
# the stack. Sets SAVED and MESSAGES.
saved_log_shows_waiting() {
  local tried finished
  save_log "$WINDOW" 10
  [ -n "$SAVED" ] && read_log "$WORK_DIR/$SAVED" || return 1
  tried="$(printf '%s\n' "${MESSAGES[@]}" | grep -c ' try to use ')"
  finished="$(printf '%s\n' "${MESSAGES[@]}" | grep -c ' finished ')"
  [ "$tried" -gt $((finished + 1)) ]
}

# Brings about a standstill with runs on the stack, stops the timers, and saves the
# log once ticks no longer enter and wait, so that nothing comes after the save;
# sets SAVED. Skips the test when no run stays on the stack within 20 s.
save_standstill_with_runs_on_the_stack() {
  start_standstill "$WINDOW" 20 saved_log_shows_waiting ||
    skip "no run stayed on the stack within 20 s of Timer ON"
  click "$WINDOW" Button2
  sleep 1
  save_log "$WINDOW" 10
  [ -n "$SAVED" ] || fail "SaveLog wrote no file in the standstill"
}

# Lets the timers run for a few seconds, stops them and waits until the runs
# on the stack have finished, then saves the log; sets SAVED.
run_timers_then_save() {
  click "$WINDOW" Button1
  sleep 3
  click "$WINDOW" Button2
  sleep 3 # the last runs end within a second or so of Timer OFF
  save_log "$WINDOW" 10
  [ -n "$SAVED" ] || fail "SaveLog wrote no file"
}
