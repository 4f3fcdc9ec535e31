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
# A failed step does not stop the others (only those that need a build that
# failed), and the last line sums up. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
results=()
failed=0
skips=0
started=$SECONDS

# Runs a named step and records how it went. Exit code 77 means the step
# could not run here, for a reason it has printed; that is no failure.
step() {
  local name="$1" begun=$SECONDS code=0
  shift
  echo
  echo "=== $name"
  "$@" || code=$?
  case "$code" in
    0) results+=("PASS  $name ($((SECONDS - begun))s)") ;;
    77)
      results+=("SKIP  $name ($((SECONDS - begun))s, see its output)")
      skips=$((skips + 1))
      ;;
    *)
      results+=("FAIL  $name ($((SECONDS - begun))s)")
      failed=$((failed + 1))
      ;;
  esac
  [ "$code" -eq 0 ]
}

skipped() {
  results+=("SKIP  $1 (needs $2)")
  failed=$((failed + 1))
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

unit_tests() {
  ctest --test-dir "$1" --output-on-failure -j2 --timeout 600
}

step "setup" bash scripts/setup.sh test || { echo "test.sh: setup FAILED"; exit 1; }

normal=no
asan=no
small=no
step "build (build/)" build build -DCMAKE_BUILD_TYPE=Release && normal=yes
step "sanitizer build (build-asan/)" build build-asan -DVANTREL_SANITIZE=ON && asan=yes
step "small-stack build (build-smallstack/)" build_small_stack && small=yes

if [ "$normal" = yes ]; then
  step "tests (build/)" unit_tests build || true
else
  skipped "tests (build/)" "build/"
fi
if [ "$asan" = yes ]; then
  step "tests (build-asan/)" unit_tests build-asan || true
else
  skipped "tests (build-asan/)" "build-asan/"
fi
if [ "$normal" = yes ]; then
  step "real-window tests (build/Vantrel)" bash tests/e2e/run.sh build/Vantrel || true
else
  skipped "real-window tests" "build/"
fi
if [ "$small" = yes ]; then
  step "real-window test of the stack's end (build-smallstack/Vantrel)" \
    bash tests/e2e/run.sh build-smallstack/Vantrel tests/e2e/stack_end.sh || true
else
  skipped "real-window test of the stack's end" "build-smallstack/"
fi
if [ "$normal" = yes ]; then
  step "package (build/)" bash tests/package/run.sh build || true
else
  skipped "package" "build/"
fi
if [ "$normal" = yes ]; then
  step "benchmarks, once each at a tiny size" bash bench/run.sh --smoke || true
else
  skipped "benchmarks" "build/"
fi

echo
echo "=== summary"
printf '%s\n' "${results[@]}"
if [ "$failed" -eq 0 ]; then
  echo "test.sh: all $((${#results[@]} - skips)) steps passed, $skips skipped, in $((SECONDS - started))s"
else
  echo "test.sh: $failed of ${#results[@]} steps FAILED ($((SECONDS - started))s)"
  exit 1
fi
