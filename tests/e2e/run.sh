#!/usr/bin/env bash
# Runs the real-window tests against a built program on a private X server:
#   bash tests/e2e/run.sh [--window-manager NAME] build/Vantrel [tests/e2e/test_X.sh ...]
# Starts Xvfb on a free display and a window manager on it (openbox, or NAME: one
# of xserver.sh's X_WINDOW_MANAGERS, which tests that start a screen of their own
# use too), runs the tests named (every test_*.sh here by default), and ends
# with the line "N passed, N skipped, N failed". A skipped test (exit code 77,
# see lib.sh) is no failure: the run exits non-zero only when a test failed.
# Screenshots go to $E2E_ARTIFACTS (default tests/e2e/artifacts).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" = --window-manager ]; then
  export E2E_WINDOW_MANAGER="${2:?usage: $0 --window-manager NAME path/to/Vantrel}"
  shift 2
fi
wm="${E2E_WINDOW_MANAGER:-openbox}"
binary="${1:?usage: $0 path/to/Vantrel}"
[ -x "$binary" ] || { echo "e2e: no program at $binary" >&2; exit 2; }
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
shift
tests=("$@")
if [ "${#tests[@]}" -eq 0 ]; then
  tests=("$here"/test_*.sh)
fi

for tool in Xvfb "$wm" xdotool xwininfo wmctrl import compare xauth localedef dbus-run-session valgrind; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool missing (bash scripts/setup.sh test)" >&2; exit 2; }
done

export E2E_ARTIFACTS="${E2E_ARTIFACTS:-$here/artifacts}"
mkdir -p "$E2E_ARTIFACTS"

# shellcheck source=tests/e2e/xserver.sh
source "$here/xserver.sh"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-x.XXXXXX")"
teardown() {
  x_server_stop
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap teardown EXIT
trap 'exit 130' INT TERM

x_server_start 1280x1024 "$scratch" || exit 2
echo "e2e: display $DISPLAY, window manager $(wmctrl -m | sed -n 's/^Name: //p'), program $binary"

passed=0
failed=0
skipped=0
for test in "${tests[@]}"; do
  name="$(basename "$test" .sh)"
  started=$SECONDS
  code=0
  # Each test bounds its own waits; this limit only catches a hung test.
  timeout 300 bash "$test" "$binary" || code=$?
  took=$((SECONDS - started))
  case "$code" in
    0) echo "PASS $name (${took}s)"; passed=$((passed + 1)) ;;
    77) echo "SKIP $name (${took}s, see above)"; skipped=$((skipped + 1)) ;;
    *) echo "FAIL $name (${took}s, exit $code)"; failed=$((failed + 1)) ;;
  esac
done

echo "$passed passed, $skipped skipped, $failed failed"
[ "$failed" -eq 0 ]
