#!/usr/bin/env bash
# Lays out the built page in OUT with its program's Worker on a clock a thousand times fast
# (fast-clock-worker.js), so that a standstill reaches the stack guard's depth budget, or the
# browser's own stack, in seconds rather than minutes. OUT/index.html is that page.
#   bash tests/web/fast-clock-page.sh PAGE_DIR OUT
set -euo pipefail
page="${1:?usage: $0 PAGE_DIR OUT}"
out="${2:?usage: $0 PAGE_DIR OUT}"
mkdir -p "$out"
cp -R "$page"/. "$out"/
cp "$(dirname "$0")/fast-clock-worker.js" "$out"/
sed -i 's/vantrel-worker\.js/fast-clock-worker.js/' "$out/page.js"
