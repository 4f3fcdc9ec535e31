#!/usr/bin/env bash
# Measures the depth budget's figure for the shipped build (VANTREL_WEB_DEPTH_MEASURED in
# CMakeLists.txt): builds the program for the page as shipped but with a budget out of reach
# (build-web-depth/), runs a standstill on a fast clock (tests/web/fast-clock-page.sh) in
# Debian's headless chromium and prints the nesting depth at which the browser's stack ran
# out, over three runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web-depth -DCMAKE_BUILD_TYPE=Release \
  -DVANTREL_WEB_DEPTH_MEASURED=1000000 >/dev/null
cmake --build build-web-depth -j"$(nproc)" --target Vantrel >/dev/null
bash tests/web/install.sh
rm -rf build-web-depth/fast
bash tests/web/fast-clock-page.sh build-web-depth/page build-web-depth/fast
/usr/bin/python3 scripts/serve-page.py build-web-depth/fast 0 >build-web-depth/serve.log &
server=$!
trap 'kill $server' EXIT
until grep -q http build-web-depth/serve.log; do sleep 0.1; done
address="$(grep -o 'http://[^ ]*' build-web-depth/serve.log)"
for run in 1 2 3; do
  node bench/web/depth.mjs "$address"
done
