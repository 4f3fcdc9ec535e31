#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the normal build (build/, Release), the sanitizer build (build-asan/,
#      AddressSanitizer + UBSan) and the build without Qt and X11 (build-noqt/: the
#      platform, the headless backend, the replay tool), the latter two at the lowest
#      priority beside the steps that follow the normal build;
#   2. the unit, scenario, loop-rule and Qt tests of those builds (ctest; the long
#      reliability runs, which need no Qt, in the first two only), and the commands
#      that README.md and the manual pages give (tests/docs/readme_commands.sh, seconds);
#   3. the real-window tests against build/Vantrel on a private X server, and the
#      end of the GUI thread's stack against build/small-stack/Vantrel, the same
#      program with a small stack; those of window management, high DPI, the
#      keyboard and the call-stack window's place also under xfwm4, icewm and
#      fluxbox (openbox runs them all);
#   4. the package: install tree, .deb and lintian, then apt-get install, the
#      installed program's window test and apt-get purge (tests/package/run.sh);
#   5. every benchmark once at a tiny size, so that none of them rots (not timed);
#   6. the program for a browser page (build-web/, emscripten) and the page's tests in
#      headless chromium (tests/web/run.sh); the build and the long standstill in the page
#      run beside the steps above, at the lowest priority, the other page tests after them.
# Each step ends in one of four ways:
#   PASS     it exited 0;
#   SKIP     it exited 77: it could not run here, for a reason it printed
#            above; that is no failure (77 means that in tests/ too);
#   FAIL     it exited with any other code;
#   NOT RUN  a build it needs failed.
# A failed step does not stop the others, only those that need its build. The
# last line counts each kind; the script exits non-zero when a step failed or
# was not run, since either leaves something untested.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
results=()
passed=0
skipped=0
failed=0
not_run=0
started=$SECONDS
# The build directories whose build step passed; a step needing one runs only then.
declare -A built=()

# Records that step $1 ended with exit code $2 after $3 seconds; returns non-zero
# unless it passed.
record() {
  local name="$1" code="$2" took="$3"
  case "$code" in
    0)
      results+=("PASS     $name (${took}s)")
      passed=$((passed + 1))
      ;;
    77)
      results+=("SKIP     $name (${took}s, see its output)")
      skipped=$((skipped + 1))
      ;;
    *)
      results+=("FAIL     $name (${took}s)")
      failed=$((failed + 1))
      ;;
  esac
  [ "$code" -eq 0 ]
}

# Runs a named step and records how it went; returns non-zero unless it passed.
step() {
  local name="$1" begun=$SECONDS code=0
  shift
  echo
  echo "=== $name"
  "$@" || code=$?
  record "$name" "$code" $((SECONDS - begun))
}

not_run_without() {
  results+=("NOT RUN  $2 (needs $1, whose build failed)")
  not_run=$((not_run + 1))
}

# Runs a step that needs the build in directory $1, unless that build failed.
step_needing() {
  local dir="$1"
  shift
  if [ -n "${built[$dir]:-}" ]; then
    step "$@" || true
  else
    not_run_without "$dir" "$1"
  fi
}

# Configures and builds directory $1 with the CMake options that follow; in build/ also the
# program with a small stack, which shares every object with the program.
build() {
  local dir="$1" targets=(--target all)
  shift
  [ "$dir" = build ] && targets+=(Vantrel-small-stack)
  cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j"$jobs" "${targets[@]}"
}

# The unit, scenario and Qt tests of build directory $1, and ctest's options that follow; each
# test has a timeout of its own.
run_ctest() {
  local dir="$1"
  shift
  ctest --test-dir "$dir" --output-on-failure -j2 "$@"
}

# The sanitizer build, the build without Qt and their tests are nearly all computation, while
# the steps after the normal build mostly wait on a real window. So they run beside those, at
# the lowest priority, so as not to disturb what the real window is timed against. Each writes
# its output and its outcome ("code seconds") to the scratch directory.
background_scratch="$(mktemp -d)"
trap 'rm -rf "$background_scratch"' EXIT

background_step() {
  local name="$1" begun=$SECONDS code=0
  shift
  "$@" >"$background_scratch/$name.log" 2>&1 || code=$?
  echo "$code $((SECONDS - begun))" >"$background_scratch/$name.outcome"
  [ "$code" -eq 0 ]
}

background_steps() {
  renice -n 19 -p "$BASHPID" >/dev/null
  background_step build build build-asan -DVANTREL_SANITIZE=ON &&
    background_step tests run_ctest build-asan
  background_step build-noqt build build-noqt -DVANTREL_QT=OFF -DCMAKE_BUILD_TYPE=Release &&
    background_step tests-noqt run_ctest build-noqt -LE reliability
}

# Shows the output of a background step and records how it went.
collect() {
  local name="$1" title="$2" code took
  echo
  echo "=== $title (ran beside the steps above)"
  cat "$background_scratch/$name.log"
  read -r code took <"$background_scratch/$name.outcome"
  record "$title" "$code" "$took"
}

# The page: the build, then the long standstill, which mostly waits on a page that sleeps.
web_steps() {
  renice -n 19 -p "$BASHPID" >/dev/null
  background_step build-web bash scripts/web.sh --build-tests &&
    background_step tests-web-long bash tests/web/run.sh build-web build tests/web/test_long_standstill.mjs
}

step "setup" bash scripts/setup.sh test || { echo "test.sh: setup FAILED"; exit 1; }

step "build (build/)" build build -DCMAKE_BUILD_TYPE=Release && built[build/]=yes
background_steps &
background_job=$!
if [ -n "${built[build/]:-}" ]; then
  web_steps &
  web_job=$!
fi

step_needing build/ "tests (build/)" run_ctest build
step_needing build/ "the documents' commands (build/)" bash tests/docs/readme_commands.sh build
step_needing build/ "real-window tests (build/Vantrel)" bash tests/e2e/run.sh build/Vantrel
step_needing build/ "real-window test of the stack's end (build/small-stack/Vantrel)" \
  bash tests/e2e/run.sh build/small-stack/Vantrel tests/e2e/stack_end.sh
# Window management, high DPI, the keyboard and the call-stack window's place again under each
# other window manager: they differ in frames, panels and how they take a window's size hints.
for wm in xfwm4 icewm fluxbox; do
  step_needing build/ "real-window tests under $wm (build/Vantrel)" \
    env E2E_ARTIFACTS="$PWD/tests/e2e/artifacts/$wm" bash tests/e2e/run.sh --window-manager "$wm" \
    build/Vantrel tests/e2e/test_window_management.sh tests/e2e/test_hidpi.sh tests/e2e/test_keyboard.sh \
    tests/e2e/test_stack_view_placement.sh
done
step_needing build/ "package (build/)" bash tests/package/run.sh build
step_needing build/ "benchmarks, once each at a tiny size" bash bench/run.sh --smoke

if [ -n "${built[build/]:-}" ]; then
  wait "$web_job" || true
  if collect build-web "build for a browser page (build-web/)"; then
    collect tests-web-long "a long standstill in the page (build-web/)" || true
    step "the page's tests (build-web/)" bash tests/web/run.sh build-web build \
      tests/web/test_program.mjs tests/web/test_isolation.mjs tests/web/test_scenario_panel.mjs \
      tests/web/test_loop_rules.mjs tests/web/test_stack_end.mjs tests/web/test_out_of_memory.mjs || true
    step "the page's benchmark, once at a tiny size" bash bench/web/run.sh --smoke || true
  else
    not_run_without build-web/ "the page's tests (build-web/)"
  fi
else
  not_run_without build/ "the page's tests (build-web/)"
fi

wait "$background_job" || true
if collect build "sanitizer build (build-asan/)"; then
  collect tests "tests (build-asan/)" || true
else
  not_run_without build-asan/ "tests (build-asan/)"
fi
if collect build-noqt "build without Qt (build-noqt/)"; then
  collect tests-noqt "tests without the reliability runs (build-noqt/)" || true
else
  not_run_without build-noqt/ "tests without the reliability runs (build-noqt/)"
fi

echo
echo "=== summary"
printf '%s\n' "${results[@]}"
counts="$passed passed, $skipped skipped, $failed failed, $not_run not run ($((SECONDS - started))s)"
if [ "$failed" -eq 0 ] && [ "$not_run" -eq 0 ]; then
  echo "test.sh: $counts"
else
  echo "test.sh: FAILED: $counts"
  exit 1
fi
