#!/usr/bin/env bash
# The page's figures against the native program, in one run, written to the section "In a
# browser page" of docs/performance.md (bench/rounds.py keeps that section when it rewrites
# the rest):
#   bash bench/web/run.sh            the full run
#   bash bench/web/run.sh --smoke    each figure once at a tiny size, no report (CI)
# Builds build-web/ (scripts/web.sh --build) and build/ (Release) first.
set -euo pipefail
cd "$(dirname "$0")/../.."

mode="${1:-}"
case "$mode" in
  "") loads=5 clicks=200 runs=6 ;;
  --smoke) loads=1 clicks=3 runs=1 ;;
  *) echo "usage: $0 [--smoke]" >&2; exit 2 ;;
esac

bash scripts/web.sh --build >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target bench_function1_ours >/dev/null
bash tests/web/install.sh

scratch="$(mktemp -d)"
/usr/bin/python3 scripts/serve-page.py build-web/page 0 >"$scratch/server.log" &
server=$!
trap 'kill $server; rm -rf "$scratch"' EXIT
until grep -q http "$scratch/server.log"; do sleep 0.1; done
address="$(grep -o 'http://[^ ]*' "$scratch/server.log")"

page="$(node bench/web/measure.mjs "$address" build-web/page "$loads" "$clicks" "$runs")"
native="$(build/bench/function1/ours "$runs")"
echo "$page"
echo "native: $native"
[ -z "$mode" ] || exit 0

figure() { sed -n "s/^$1 //p" <<<"$page"; }
native_ms="$(sed -n 's/^ms_per_run //p' <<<"$native" | awk '{ printf "%.1f", $1 }')"
web_ms="$(figure function1_ms_per_run)"
ratio="$(awk -v a="$web_ms" -v b="$native_ms" 'BEGIN { printf "%.2f", a / b }')"
section="$(cat <<SECTION
## In a browser page

The program built with emscripten $(emcc --version | head -1 | sed 's/.* \([0-9.]*\) .*/\1/') in
Debian's headless chromium ($(chromium --version 2>/dev/null | head -1 | cut -d' ' -f1-2)), against
the native program on the same machine in the same run: \`bash bench/web/run.sh\`
($(figure samples)).

| figure | page | native | page/native |
|---|---|---|---|
| Function1: one run, check box off (ms, median) | $web_ms | $native_ms | **$ratio** (target ≤ 2.0) |
| page load to the first heartbeat tick (ms, median) | $(figure load_to_first_heartbeat_ms) | | |
| click on "Timer OFF" to its log line in the page, p50 (ms) | $(figure click_to_line_p50_ms) | | |
| click on "Timer OFF" to its log line in the page, p99 (ms) | $(figure click_to_line_p99_ms) | | |
| what the page transfers before the window is up, gzipped (bytes) | $(figure page_gzip_bytes) | | |
| what the scenario panel loads on its first run, gzipped (bytes) | $(figure scenario_tool_gzip_bytes) | | |

Function1 in the page is the computing time of its runs after the first, from the call-stack
view's bars; natively, bench/function1's whole Timer1 tick on the headless backend. The page's
work buffer is memory the Worker reuses from run to run, the native one a fresh mapping each
run. A click's latency runs from the click in the page to the page's receipt of its line.
SECTION
)"
/usr/bin/python3 - "$section" <<'PY'
import re, sys
path = "docs/performance.md"
text = open(path).read()
section = sys.argv[1].rstrip() + "\n"
pattern = re.compile(r"^## In a browser page\n.*?(?=^## |\Z)", re.S | re.M)
text = pattern.sub(lambda _: section + "\n", text) if pattern.search(text) else text.rstrip() + "\n\n" + section
open(path, "w").write(text)
PY
echo "bench: wrote the page's section of docs/performance.md"
