#!/usr/bin/env bash
# Runs the commands the documents give, against a built build directory, so that a
# document cannot keep a command that stopped working:
#   bash tests/docs/readme_commands.sh build
#   1. every command of README.md's sh blocks must be known here: run here and its
#      result checked, or run elsewhere (a test or a step of scripts/test.sh, named
#      below), or not run in CI for the reason given below (installing packages,
#      starting the window, minutes of benchmarks). A command this script does not
#      know fails it: run it here or say where it runs;
#   2. README.md's `cmake --install build --prefix <dir>`, into a scratch directory,
#      must lay out exactly the files listed after it;
#   3. the commands of the manual pages' EXAMPLES run, with the build directory on
#      PATH, and docs/scenarios.md's `man docs/man/vantrel-scenario.1` renders.
# Each runs in a scratch directory where build/ and docs/ lead to the real ones, so
# files the commands write land there. Cost: a few seconds (two short replays on the
# virtual clock, an install of 16 files, readelf, man).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: $0 build-directory}" && pwd)"
readme="$root/README.md"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-readme.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
ln -s "$build" "$scratch/build"
ln -s "$root/docs" "$scratch/docs"

failures=0
log() { echo "[docs] $*"; }
fail() {
  log "FAIL: $*"
  failures=$((failures + 1))
}

# Runs a command line in the scratch directory; its output goes to $scratch/out.
run() {
  (cd "$scratch" && PATH="$build:$PATH" bash -c "$1") >"$scratch/out" 2>&1
}

# ---- 1. README.md's sh blocks
# Where each command that is not run here runs, or why it does not.
declare -A elsewhere=(
  ["bash scripts/start.sh"]="not run: installs packages and starts the window"
  ["bash scripts/test.sh"]="not run: this script is one of its steps"
  ["bash scripts/setup.sh test"]="the step 'setup' of scripts/test.sh"
  ["cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j2"]="the step 'build (build/)' of scripts/test.sh"
  ["(cd build && cpack -G DEB)"]="tests/package/run.sh, step 2"
  ["sudo apt-get install ./build/vantrel_1.0.0.0_*.deb"]="tests/package/run.sh, step 3 (needs root or sudo)"
  ["sudo apt-get purge vantrel"]="tests/package/run.sh, step 3 (needs root or sudo)"
  ["bash bench/run.sh"]="not run: takes minutes and rewrites docs/performance.md"
  ["bash bench/run.sh --smoke"]="the last step of scripts/test.sh"
  ["bash scripts/web.sh"]="the step 'build for a browser page' of scripts/test.sh runs it with --build; tests/web/run.sh serves the page as it does"
  ["bash bench/web/run.sh"]="not run: takes minutes and rewrites part of docs/performance.md; the step 'the page's tests' of scripts/test.sh runs it with --smoke"
  ["QT_QPA_PLATFORM=wayland build/Vantrel"]="tests/e2e/test_wayland.sh, in the step 'real-window tests' of scripts/test.sh"
  ["build/Vantrel --record run.scenario"]="tests/e2e/test_record_replay.sh, which needs a display"
  ["build/vantrel-scenario run.scenario"]="tests/e2e/test_record_replay.sh, on the runs it records"
)

# Runs a command that is safe to run here and checks its result; returns 1 for a
# command that is not one of these.
run_and_check() {
  local command="$1"
  case "$command" in
    "build/vantrel-scenario --stack --svg standstill.svg docs/scenarios/standstill.scenario")
      rm -f "$scratch/standstill.svg"
      run "$command" || { fail "'$command' exited non-zero: $(tail -n 5 "$scratch/out")"; return 0; }
      grep -qx '09:00:00 Test Started ------------ Timer ON' "$scratch/out" ||
        fail "'$command' printed no log: $(head -n 5 "$scratch/out")"
      [ "$(head -c 4 "$scratch/standstill.svg" 2>/dev/null)" = "<svg" ] ||
        fail "'$command' wrote no SVG picture to standstill.svg"
      ;;
    "readelf -n build/Vantrel")
      run "$command" || { fail "'$command' exited non-zero: $(tail -n 5 "$scratch/out")"; return 0; }
      grep -q 'notes found in: .note.vantrel.version' "$scratch/out" ||
        fail "'$command' shows no version note"
      ;;
    "readelf -p .note.vantrel.version build/Vantrel")
      run "$command" || { fail "'$command' exited non-zero: $(tail -n 5 "$scratch/out")"; return 0; }
      grep -q 'FileVersion=[0-9]' "$scratch/out" || fail "'$command' shows no FileVersion"
      ;;
    *) return 1 ;;
  esac
  log "ran: $command"
}

# The command lines of the sh blocks, comments and surrounding blanks taken off.
mapfile -t commands < <(awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$readme" |
  sed -e 's/[[:space:]]\+#.*$//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' | grep -v '^$')
[ "${#commands[@]}" -gt 0 ] || fail "found no sh block in README.md"
for command in "${commands[@]}"; do
  if run_and_check "$command"; then
    :
  elif [ -n "${elsewhere[$command]:-}" ]; then
    log "elsewhere: $command: ${elsewhere[$command]}"
  else
    fail "README.md gives '$command', which this script neither runs nor knows to run elsewhere"
  fi
done

# ---- 2. the installed tree README.md lists
# shellcheck disable=SC2016  # the backticks are the README's, not a command
install_command="$(grep -o '`cmake --install build --prefix <dir>`' "$readme" | head -n 1 | tr -d '`')"
if [ -z "$install_command" ]; then
  fail "README.md no longer gives 'cmake --install build --prefix <dir>'"
else
  listed="$(awk '/`cmake --install build --prefix <dir>`/ { named = 1 }
    named && /^```/ { if (inside) exit; inside = 1; next }
    inside' "$readme" | sort)"
  if ! run "${install_command/<dir>/tree} >/dev/null"; then
    fail "'$install_command' exited non-zero: $(tail -n 5 "$scratch/out")"
  else
    laid_out="$(cd "$scratch/tree" && find . -type f -printf '%P\n' | sort)"
    if [ "$laid_out" = "$listed" ]; then
      log "ran: $install_command: the $(wc -l <<<"$listed") files README.md lists"
    else
      fail "'$install_command' laid out other files than README.md lists:$(diff <(echo "$listed") <(echo "$laid_out") || true)"
    fi
  fi
fi

# ---- 3. the manual pages' examples, and the way docs/scenarios.md opens a page
for page in "$root"/docs/man/*.1; do
  # Each .nf ... .fi block of EXAMPLES is one command; it goes to a file of its own,
  # roff's escapes undone.
  rm -rf "$scratch/examples" && mkdir "$scratch/examples"
  awk -v dir="$scratch/examples" '/^\.SH / { inside = ($2 == "EXAMPLES") }
      inside && /^\.nf/ { block = 1; n++; next } inside && /^\.fi/ { block = 0; next }
      block { print > (dir "/" n) }' "$page"
  for example in "$scratch"/examples/*; do
    [ -f "$example" ] || continue
    command="$(sed -e 's/\\e/\\/g' -e 's/\\-/-/g' "$example")"
    if run "$command"; then
      log "ran the example of $(basename "$page"): ${command%%$'\n'*} ..."
    else
      fail "the example of $(basename "$page") exited non-zero: $command: $(tail -n 5 "$scratch/out")"
    fi
  done
done
# shellcheck disable=SC2016  # the backticks are the document's
grep -q '`man docs/man/vantrel-scenario.1`' "$root/docs/scenarios.md" ||
  fail "docs/scenarios.md no longer says 'man docs/man/vantrel-scenario.1'; update this script"
if MANWIDTH=80 run "man docs/man/vantrel-scenario.1" && grep -q 'vantrel-scenario' "$scratch/out"; then
  log "ran: man docs/man/vantrel-scenario.1"
else
  fail "'man docs/man/vantrel-scenario.1' shows no page: $(head -n 5 "$scratch/out")"
fi

if [ "$failures" -gt 0 ]; then
  log "$failures of the documents' commands failed"
  exit 1
fi
log "the documents' commands work"
