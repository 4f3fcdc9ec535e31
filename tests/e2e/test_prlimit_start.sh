#!/usr/bin/env bash
# Started under an address-space limit (prlimit --as) from 512 MiB upwards, the
# program either runs (its window appears and "Close()" ends it with exit code
# 0) or exits with code 1 and one line saying why: never an abort, a crash or an
# uncaught exception. 192 MiB is below what start-up needs, so the refusal is
# seen too.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

command -v prlimit >/dev/null || fail "prlimit missing (util-linux)"
for mib in 192 512 768 1024 1536 2048; do
  WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-e2e.XXXXXX")"
  binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  (cd "$WORK_DIR" && exec prlimit --as=$((mib << 20)) "$binary" >"$WORK_DIR/app.out" 2>&1) &
  APP_PID=$!
  WINDOW=""
  deadline=$((SECONDS + 30))
  while [ -z "$WINDOW" ] && app_alive && [ "$SECONDS" -le "$deadline" ]; do
    sleep 0.2
    WINDOW="$(xdotool search --onlyvisible --name '^Vantrel Problem' 2>/dev/null | head -n 1 || true)"
  done
  if [ -n "$WINDOW" ]; then
    app_window
    click "$WINDOW" Button3
    app_wait_exit 20 || fail "$mib MiB: still running 20 s after Close()"
    [ "$EXIT_CODE" = 0 ] || fail "$mib MiB: exit code $EXIT_CODE after Close(), want 0"
    log "$mib MiB: runs, Close() ends it with exit code 0"
  else
    app_wait_exit 5 || fail "$mib MiB: no window and no exit within 30 s"
    reasons="$(grep -c '^Vantrel: ' "$WORK_DIR/app.out" || true)"
    [ "$EXIT_CODE" = 1 ] && [ "$reasons" = 1 ] ||
      fail "$mib MiB: exit code $EXIT_CODE with $reasons lines of reason: $(tail -n 5 "$WORK_DIR/app.out")"
    log "$mib MiB: exits 1: $(grep '^Vantrel: ' "$WORK_DIR/app.out")"
  fi
  rm -rf "$WORK_DIR"
  WORK_DIR=""
done
