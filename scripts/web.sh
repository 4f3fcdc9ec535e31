#!/usr/bin/env bash
# Sets up (Debian's emscripten), builds the program for a browser page (Release, in build-web/)
# and serves the page on 127.0.0.1 with the two headers that cross-origin isolation needs,
# printing its address; Ctrl-C stops it.
#   bash scripts/web.sh [PORT]          build and serve, on PORT (8080 unless given; 0: any free one)
#   bash scripts/web.sh --build         build only
#   bash scripts/web.sh --build-tests   build, with the loop's rules for the page's tests
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/setup.sh" web
# emscripten's tools find the JavaScript parser they need among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build-web" -j"$(nproc)"
case "${1:-}" in
  --build) exit 0 ;;
  --build-tests) exec cmake --build "$root/build-web" -j"$(nproc)" --target vantrel_web_loop_tests ;;
esac
exec /usr/bin/python3 "$root/scripts/serve-page.py" "$root/build-web/page" "${1:-8080}"
