#!/usr/bin/env bash
# The page's tests: serves the built page twice on 127.0.0.1, with the two headers that
# cross-origin isolation needs and once without them, installs puppeteer-core as the lock file
# pins it (tests/web/install.sh), and runs each
# tests/web/test_*.mjs, or those named, one after another. A test is a node script that exits
# non-zero when a check fails; it finds the page, the page without isolation, the native
# replay tool and the documented scenarios in its environment (VANTREL_PAGE,
# VANTREL_PLAIN_PAGE, VANTREL_SCENARIO_TOOL, VANTREL_SCENARIOS), and the page with its
# program on a fast clock (VANTREL_FAST_PAGE: tests/web/fast-clock-page.sh).
#   bash tests/web/run.sh BUILD_WEB NATIVE_BUILD [TEST...]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_WEB NATIVE_BUILD [TEST...]" >&2
  exit 2
fi
# The page is served from page/ of the build, the loop's rules from loop-rules/ beside it.
served="$(cd "$1" && pwd)"
tool="$(cd "$2" && pwd)/vantrel-scenario"
shift 2
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  tests=(tests/web/test_*.mjs)
fi

bash tests/web/install.sh

scratch="$(mktemp -d)"
servers=()
teardown() {
  kill "${servers[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap teardown EXIT

# Starts a server that prints its address on its first line; sets `address`.
serve() {
  local log="$scratch/server${#servers[@]}.log"
  "$@" >"$log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do
    address="$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$log" | head -1 || true)"
    [ -n "$address" ] && return 0
    sleep 0.1
  done
  echo "web tests: the server did not start:" >&2
  cat "$log" >&2
  return 1
}
serve /usr/bin/python3 scripts/serve-page.py "$served" 0
isolated="${address}page/"
serve /usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$served"
plain="${address}page/"
bash tests/web/fast-clock-page.sh "$served/page" "$scratch/fast"
serve /usr/bin/python3 scripts/serve-page.py "$scratch/fast" 0
fast="$address"

failed=0
for test in "${tests[@]}"; do
  echo "--- $test"
  begun=$SECONDS
  if VANTREL_PAGE="$isolated" VANTREL_PLAIN_PAGE="$plain" VANTREL_FAST_PAGE="$fast" VANTREL_SCENARIO_TOOL="$tool" \
    VANTREL_SCENARIOS="$PWD/docs/scenarios" node "$test"; then
    echo "PASS $test ($((SECONDS - begun))s)"
  else
    echo "FAIL $test ($((SECONDS - begun))s)"
    failed=1
  fi
done
exit "$failed"
