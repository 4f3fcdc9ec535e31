#!/usr/bin/env bash
# --stack-view: a second window, "Call stack", opens beside the main window
# and draws the call stack live. In a standstill (CheckBox1 on, Timer ON) its
# picture has at least five rows, counted as bands of bars in a column of
# pixels at its right edge, where the bars still on the stack end, and it
# shows the standstill's outline. The main window keeps its place and size,
# and closing it (Timer ON breaks the standstill first) ends both windows.
# The picture taken in the standstill is docs/stack-view.png.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# The plot's bounds in the view's client area, as StackViewWindow lays it out
# in its opening size: below the legend, above the time axis, left of the margin.
PLOT_TOP=80
PLOT_BOTTOM_GAP=20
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
VIEW=""
for _ in $(seq 50); do
  VIEW="$(xdotool search --onlyvisible --name '^Call stack$' 2>/dev/null | head -n 1 || true)"
  [ -n "$VIEW" ] && break
  sleep 0.2
done
[ -n "$VIEW" ] || fail "no window named 'Call stack' within 10 s"
wait_still "$VIEW"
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
grab_window "$VIEW" "$E2E_ARTIFACTS/stack-view.png"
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
