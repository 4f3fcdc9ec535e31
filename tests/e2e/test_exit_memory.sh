#!/usr/bin/env bash
# From start to "Close()" under Valgrind's memcheck: the program ends with exit
# code 0 and no memory error, above all none in what Qt frees for its main thread
# (the GUI thread) as the process exits. A write to memory already freed there
# corrupts the heap silently, and shows later, at random, as glibc's abort at exit.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

here="$(cd "$(dirname "$0")" && pwd)"
# One log per process: Qt's D-Bus library forks to look for a session bus.
APP_RUNNER=(valgrind --log-file=valgrind.%p --suppressions="$here/valgrind.supp")
app_start "$1"
app_window
click "$WINDOW" Button3
app_wait_exit 120 || fail "still running 120 s after Close()"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Close(), want 0"

for report in "$WORK_DIR"/valgrind.*; do
  if ! grep -q 'ERROR SUMMARY: 0 errors' "$report"; then
    cat "$report"
    fail "memory errors in process ${report##*.}, above"
  fi
done
log "Close() ended the program, exit code 0, no memory error in $(ls "$WORK_DIR"/valgrind.* | wc -l) processes"
