#!/usr/bin/env bash
# The command line: --help and --version answer on stdout and exit 0 without
# opening a window; a wrong command line gives one line on stderr that names
# the fault and exit status 2, before anything else (no display is needed to
# learn it). Qt's own options are not taken either.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-e2e.XXXXXX")"

# Runs the program with the given arguments and no display; sets CODE and
# leaves its output in out and err.
run_without_display() {
  CODE=0
  (cd "$WORK_DIR" && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY "$binary" "$@" \
    >"$WORK_DIR/out" 2>"$WORK_DIR/err") || CODE=$?
}

run_without_display --version
[ "$CODE" = 0 ] || fail "--version: exit status $CODE, want 0"
[ "$(cat "$WORK_DIR/out")" = "Vantrel 1.0.0.0" ] || fail "--version printed '$(cat "$WORK_DIR/out")'"
[ ! -s "$WORK_DIR/err" ] || fail "--version wrote to stderr: $(cat "$WORK_DIR/err")"
log "--version: $(cat "$WORK_DIR/out")"

run_without_display --help
[ "$CODE" = 0 ] || fail "--help: exit status $CODE, want 0"
head -n 1 "$WORK_DIR/out" | grep -qx 'Usage: Vantrel \[OPTION\]\.\.\.' ||
  fail "--help begins '$(head -n 1 "$WORK_DIR/out")'"
for option in --stack-view --trace --help --version; do
  grep -q -- "^  $option" "$WORK_DIR/out" || fail "--help does not list $option"
done
[ ! -s "$WORK_DIR/err" ] || fail "--help wrote to stderr: $(cat "$WORK_DIR/err")"
log "--help: $(wc -l <"$WORK_DIR/out") lines"

# Arguments, and the line stderr must hold.
while IFS='|' read -r arguments want; do
  # shellcheck disable=SC2086  # the words are the arguments
  run_without_display $arguments
  [ "$CODE" = 2 ] || fail "'$arguments': exit status $CODE, want 2"
  [ "$(wc -l <"$WORK_DIR/err")" = 1 ] || fail "'$arguments': stderr is not one line: $(cat "$WORK_DIR/err")"
  [ "$(cat "$WORK_DIR/err")" = "$want" ] || fail "'$arguments': stderr '$(cat "$WORK_DIR/err")', want '$want'"
  [ ! -s "$WORK_DIR/out" ] || fail "'$arguments' wrote to stdout"
  log "'$arguments': exit 2, '$want'"
done <<'CASES'
--frobnicate|Vantrel: unknown option --frobnicate (try 'Vantrel --help')
-platform offscreen|Vantrel: unknown option -platform (try 'Vantrel --help')
log.txt|Vantrel: unexpected argument log.txt (try 'Vantrel --help')
--trace|Vantrel: option --trace needs FILE (try 'Vantrel --help')
--trace=|Vantrel: option --trace needs FILE (try 'Vantrel --help')
--stack-view=yes|Vantrel: option --stack-view takes no value (try 'Vantrel --help')
CASES

# A value after "=": the trace is made, and ended whole when the start then fails.
run_without_display --trace="$WORK_DIR/run.json"
[ "$CODE" = 1 ] || fail "--trace=FILE without a display: exit status $CODE, want 1"
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$WORK_DIR/run.json" ||
  fail "--trace=FILE left no whole JSON document"
log "--trace=FILE: taken; the start failed with 1 and left whole JSON"
