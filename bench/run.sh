#!/usr/bin/env bash
# Runs every benchmark side by side with its plain Qt peer and writes docs/performance.md:
#   bash bench/run.sh            the full run, then the report (which records how long it took)
#   bash bench/run.sh --smoke    each benchmark once at a tiny size, no report (CI)
# Builds build/ (Release) first and starts its own X server, without a window manager.
# Run it on a quiet machine: the report gives the load average at the start.
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
case "$mode" in
  "" | --smoke) ;;
  *) echo "usage: $0 [--smoke]" >&2; exit 2 ;;
esac
build=build
build_type=Release

built="$(mktemp "${TMPDIR:-/tmp}/vantrel-bench-build.XXXXXX")"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$build_type" &&
  cmake --build "$build" -j"$(nproc)"; } >"$built" 2>&1; then
  cat "$built" >&2
  rm -f "$built"
  echo "bench: the build failed" >&2
  exit 2
fi
rm -f "$built"
[ -x "$build/bench/WindowWatch" ] || { echo "bench: not built (bash scripts/setup.sh test)" >&2; exit 2; }

# shellcheck source=tests/e2e/xserver.sh
source tests/e2e/xserver.sh
scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-bench.XXXXXX")"
teardown() {
  x_server_stop
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap teardown EXIT
trap 'exit 130' INT TERM

x_display_start 1280x1024 "$scratch" || exit 2
export QT_QPA_PLATFORM=xcb

compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
BENCH_MACHINE="$(
  echo "CPU: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores available"
  echo "memory: $(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)"
  echo "kernel: Linux $(uname -r) ($(uname -m))"
  echo "Qt: $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown), platform xcb on Xvfb"
  echo "compiler: $("$compiler" --version | head -1)"
  echo "build type: $build_type ($build/)"
)"
export BENCH_MACHINE

command="bash bench/run.sh"
/usr/bin/python3 bench/rounds.py "$build" docs/performance.md "$command" $mode
