#!/usr/bin/env bash
# Measures the depth budget's figure for the shipped build (VANTREL_WEB_DEPTH_MEASURED in
# CMakeLists.txt): builds the program for the page as shipped but with a budget out of reach
# (build-web-depth/), runs a standstill on a fast clock in Debian's headless chromium and
# prints the nesting depth at which the browser's stack ran out, over three runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web-depth -DCMAKE_BUILD_TYPE=Release \
  -DVANTREL_WEB_DEPTH_MEASURED=1000000 >/dev/null
cmake --build build-web-depth -j"$(nproc)" --target Vantrel >/dev/null
cp bench/web/fast-clock-worker.js build-web-depth/page/
bash tests/web/install.sh
# The page as served, but its Worker on the fast clock.
sed 's/vantrel-worker\.js/fast-clock-worker.js/' build-web-depth/page/page.js >build-web-depth/page/page-depth.js
sed 's/page\.js/page-depth.js/' build-web-depth/page/index.html >build-web-depth/page/depth.html
/usr/bin/python3 scripts/serve-page.py build-web-depth/page 0 >build-web-depth/serve.log &
server=$!
trap 'kill $server' EXIT
until grep -q http build-web-depth/serve.log; do sleep 0.1; done
address="$(grep -o 'http://[^ ]*' build-web-depth/serve.log)"
for run in 1 2 3; do
  node bench/web/depth.mjs "${address}depth.html"
done
