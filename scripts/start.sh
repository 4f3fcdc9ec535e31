#!/usr/bin/env bash
# Sets up, builds (Release, in build/) and starts Vantrel on the user's display.
# Builds what the README's other commands use as well: build/vantrel-scenario and
# the generated files that `cmake --install build` lays out.
# The program saves its logs in the current directory, so it starts in the
# directory this script was called from.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target Vantrel vantrel-scenario vantrel_install_files -j"$(nproc)"
exec "$root/build/Vantrel"
