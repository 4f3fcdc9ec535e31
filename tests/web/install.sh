#!/usr/bin/env bash
# Installs the page tests' one dependency, puppeteer-core, as package-lock.json pins it (it
# downloads no browser: the tests drive Debian's chromium), unless that was done since the
# lock file last changed.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -e node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
