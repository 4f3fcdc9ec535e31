#!/usr/bin/env bash
# --stack-view: a second window, "Call stack", opens beside the main window
# and draws the call stack live. In a standstill (CheckBox1 on, Timer ON) its
# picture has at least five rows, counted as bands of bars in a column of
# pixels at its right edge, where the bars still on the stack end, and it
# shows the standstill's outline. The main window keeps its place and size,
# and closing it (Timer ON breaks the standstill first) ends both windows.
# Then, on a private 1366x768 screen at scales 1 and 1.5, the view is
# pictured 4 s, 10 s and 60 s into a standstill, and each time a screen
# reader (stack_view_reader.py read) finds its text line naming the run that
# holds Function1 and the one waiting for it, and its rows marking the two;
# from 10 s on the ticks waiting on top are folded into one row. The picture
# at 10 s, scale 1, is also stack-view.png, which is docs/stack-view.png.

# A private D-Bus session for this test alone, before anything else runs.
if [ -z "${VANTREL_E2E_SESSION_BUS:-}" ]; then
  exec env VANTREL_E2E_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# The plot's bounds in the view's client area, as StackViewWindow lays it out
# in its opening size: below the legend, above the queue lane (three rows of
# 14 px under a gap of 4) and the time axis (20), left of the margin.
PLOT_TOP=80
PLOT_BOTTOM_GAP=66
PLOT_RIGHT_GAP=8
PLOT_BACKGROUND="#F6F7F9"
OUTLINE="#D0312D"

# Prints the colours of a column of the picture $1, x = $2, rows $3 to $4.
column_colours() {
  convert "$1" -crop "1x$(($4 - $3))+$2+$3" +repage txt:- |
    awk 'NR > 1 { print $3 }'
}

# Counts the rows of bars in the view's picture: bands of colour other than
# the plot's background in the column just left of its right edge.
count_rows() {
  local picture="$1" width height
  read -r width height < <(identify -format '%w %h' "$picture")
  column_colours "$picture" $((width - PLOT_RIGHT_GAP - 3)) "$PLOT_TOP" $((height - PLOT_BOTTOM_GAP)) |
    awk -v bg="$PLOT_BACKGROUND" '$1 != bg && !inside { rows++ } { inside = ($1 != bg) } END { print rows + 0 }'
}

APP_ARGS=(--stack-view)
app_start "$1"
app_window
main_before="$(client_geometry "$WINDOW")"
find_view
read -r mx my mw mh < <(frame_geometry "$WINDOW")
read -r vx vy vw vh < <(frame_geometry "$VIEW")
[ "$vx" -ge $((mx + mw)) ] || [ $((vx + vw)) -le "$mx" ] || [ "$vy" -ge $((my + mh)) ] ||
  fail "the view (${vw}x$vh at $vx,$vy) overlaps the main window (${mw}x$mh at $mx,$my)"
read -r sw sh < <(xdotool getdisplaygeometry)
if [ $((vx + vw)) -gt "$sw" ] || [ $((vy + vh)) -gt "$sh" ]; then
  fail "the view (${vw}x$vh at $vx,$vy) does not fit the ${sw}x$sh screen"
fi
log "the view opened beside the main window: main ${mw}x$mh at $mx,$my, view ${vw}x$vh at $vx,$vy"

# Rows, once a second, until five or more appear.
rows_at_least_five() {
  grab "$VIEW" "$WORK_DIR/view.png" 0 0 "$(client_geometry "$VIEW" | awk '{ print $3 }')" \
    "$(client_geometry "$VIEW" | awk '{ print $4 }')"
  ROWS="$(count_rows "$WORK_DIR/view.png")"
  [ "$ROWS" -ge 5 ]
}
start_standstill "$WINDOW" 20 rows_at_least_five ||
  fail "the view never showed five rows within 20 s of CheckBox1 and Timer ON (last: $ROWS)"
log "$ROWS rows in the view after $STANDSTILL_SECONDS s"
# A second later the stack has only grown: the standstill's outline is drawn.
sleep 2
rows_at_least_five || fail "the view shows $ROWS rows, fewer than before"
outlined="$(convert "$WORK_DIR/view.png" -fill black +opaque "$OUTLINE" -fill white -opaque "$OUTLINE" \
  -format '%[fx:int(mean*w*h+0.5)]' info:)"
[ "$outlined" -gt 0 ] || fail "no standstill outline ($OUTLINE) in the view's picture"
log "$ROWS rows, $outlined pixels of the standstill's outline"
grab_window "$VIEW" "$E2E_ARTIFACTS/stack-view-beside.png"
[ "$(client_geometry "$WINDOW")" = "$main_before" ] ||
  fail "the main window moved or changed size: $main_before, now $(client_geometry "$WINDOW")"

# Break the standstill, then close the main window: both go.
click "$WINDOW" CheckBox1
click "$WINDOW" Button1
click "$WINDOW" Button2
sleep 2
click "$WINDOW" Button3
app_wait_exit 60 || fail "still running 60 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE, want 0"
xdotool search --onlyvisible --name '^Call stack$' >/dev/null 2>&1 && fail "the view outlived the program"
log "Close() ended the program and both windows"
rm -rf "$WORK_DIR"
WORK_DIR=""

# What a screen reader finds in the view now, into $WORK_DIR/read.txt.
read_view() {
  timeout 30 /usr/bin/python3 "$(dirname "$0")/stack_view_reader.py" read >"$WORK_DIR/read.txt" 2>&1
}

in_standstill() {
  read_view && grep -q '^text: Standstill:' "$WORK_DIR/read.txt"
}

# Fails unless the reader's text line and rows name the holder of Function1 and the run
# waiting for it; $1 says when.
expect_holder_and_waiter_named() {
  local when="$1" read="$WORK_DIR/read.txt"
  read_view || fail "$when: the screen reader could not read the view: $(cat "$read")"
  grep -Eq "^text: Standstill: Function1 is held by Timer[12]'s run \(level [0-9]+, pumping\); Timer[12]'s run waits for it \(level [0-9]+\)" "$read" ||
    fail "$when: the text line names no holder and waiter: $(grep '^text:' "$read")"
  grep -Eq '^row: Level [0-9]+: Function1, Timer[12].s run, .*, holds Function1$' "$read" ||
    fail "$when: no row holds Function1: $(grep '^row:' "$read" | tr '\n' '|')"
  grep -Eq '^row: Level [0-9]+: Function1, Timer[12].s run, .*, waits for Function1$' "$read" ||
    fail "$when: no row waits for Function1: $(grep '^row:' "$read" | tr '\n' '|')"
}

# At scale $1 on a private 1366x768 screen, pictures of the view 4 s, 10 s and 60 s into a
# standstill, each checked through the screen reader.
standstill_pictures() {
  local scale="$1" started moment picture
  x_server_start 1366x768 "$scratch" || fail "no X server of size 1366x768"
  APP_ENV=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "QT_SCALE_FACTOR=$scale")
  export E2E_SCALE="$scale"
  app_start "$BINARY"
  app_window
  find_view
  # Where the view does not fit beside the main window it may lie over its controls.
  xdotool windowraise "$WINDOW"
  sleep 0.3
  start_standstill "$WINDOW" 20 in_standstill ||
    fail "scale $scale: the text line never told of a standstill within 20 s: $(cat "$WORK_DIR/read.txt")"
  started=$((SECONDS - 1))
  for moment in 4 10 60; do
    while [ $((SECONDS - started)) -lt "$moment" ]; do sleep 0.2; done
    # The clicks raised the main window; the view is pictured as a person looks at it.
    xdotool windowraise "$VIEW"
    sleep 0.3
    picture="$E2E_ARTIFACTS/stack-view-1366x768-scale$scale-${moment}s.png"
    grab_window "$VIEW" "$picture"
    expect_holder_and_waiter_named "scale $scale, ${moment} s into the standstill"
    if [ "$moment" -ge 10 ]; then
      grep -Eq '^row: Levels [0-9]+.[0-9]+: [0-9]+ more runs wait' "$WORK_DIR/read.txt" ||
        fail "scale $scale, $moment s: the ticks on top are not folded: $(grep '^row:' "$WORK_DIR/read.txt" | tail -n 1)"
    fi
    log "scale $scale, ${moment} s into the standstill: $(grep '^text:' "$WORK_DIR/read.txt")"
    if [ "$scale" = 1 ] && [ "$moment" = 10 ]; then
      cp "$picture" "$E2E_ARTIFACTS/stack-view.png"
    fi
  done
  import -window root "$E2E_ARTIFACTS/stack-view-1366x768-scale$scale-screen.png"
  kill -TERM "$APP_PID"
  app_wait_exit 20 || fail "scale $scale: still running 20 s after SIGTERM"
  rm -rf "$WORK_DIR"
  WORK_DIR=""
  x_server_stop
}

BINARY="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-x.XXXXXX")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
trap 'cleanup; x_server_stop; rm -rf "$scratch"; kill "$bus_pid" 2>/dev/null || true' EXIT
standstill_pictures 1
standstill_pictures 1.5
