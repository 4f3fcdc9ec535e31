#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the normal build (build/, Release) and the sanitizer build (build-asan/,
#      AddressSanitizer + UBSan);
#   2. the unit, scenario and Qt tests of both builds (ctest);
#   3. the real-window tests against build/Vantrel on a private X server, and the
#      end of the GUI thread's stack against a build whose stack is made small
#      (build-smallstack/, only the program);
#   4. the package: install tree, .deb and lintian, then apt-get install, the
#      installed program's window test and apt-get purge (tests/package/run.sh);
#   5. every benchmark once at a tiny size, so that none of them rots (not timed).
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

# Runs a named step and records how it went; returns non-zero unless it passed.
step() {
  local name="$1" begun=$SECONDS code=0
  shift
  echo
  echo "=== $name"
  "$@" || code=$?
  case "$code" in
    0)
      results+=("PASS     $name ($((SECONDS - begun))s)")
      passed=$((passed + 1))
      ;;
    77)
      results+=("SKIP     $name ($((SECONDS - begun))s, see its output)")
      skipped=$((skipped + 1))
      ;;
    *)
      results+=("FAIL     $name ($((SECONDS - begun))s)")
      failed=$((failed + 1))
      ;;
  esac
  [ "$code" -eq 0 ]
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

build() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j"$jobs"
}

# Just above the loop's stack reserve (512 KiB), so that a standstill reaches it
# within a minute.
small_stack_kib=528

build_small_stack() {
  cmake -S . -B build-smallstack -DCMAKE_BUILD_TYPE=Release \
    -DVANTREL_GUI_STACK_KIB="$small_stack_kib" &&
    cmake --build build-smallstack --target Vantrel -j"$jobs"
}

# The unit, scenario and Qt tests of a build.
run_ctest() {
  ctest --test-dir "$1" --output-on-failure -j2 --timeout 600
}

step "setup" bash scripts/setup.sh test || { echo "test.sh: setup FAILED"; exit 1; }

step "build (build/)" build build -DCMAKE_BUILD_TYPE=Release && built[build/]=yes
step "sanitizer build (build-asan/)" build build-asan -DVANTREL_SANITIZE=ON && built[build-asan/]=yes
step "small-stack build (build-smallstack/)" build_small_stack && built[build-smallstack/]=yes

step_needing build/ "tests (build/)" run_ctest build
step_needing build-asan/ "tests (build-asan/)" run_ctest build-asan
step_needing build/ "real-window tests (build/Vantrel)" bash tests/e2e/run.sh build/Vantrel
step_needing build-smallstack/ "real-window test of the stack's end (build-smallstack/Vantrel)" \
  bash tests/e2e/run.sh build-smallstack/Vantrel tests/e2e/stack_end.sh
step_needing build/ "package (build/)" bash tests/package/run.sh build
step_needing build/ "benchmarks, once each at a tiny size" bash bench/run.sh --smoke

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
