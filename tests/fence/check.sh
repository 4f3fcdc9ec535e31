#!/usr/bin/env bash
# What the build cannot refuse on its own: an include by a relative path, which reaches past
# the include roots that keep the layers apart, and a declaration or use of the global
# application object below app/, which is the program's contract alone. Exits 1 naming each
# place; run by ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."

failed=0
complain() {
  echo "$*" >&2
  failed=1
}

# An include names its own folder's header by its name and any other by its folder.
while IFS= read -r place; do
  complain "$place: a relative include; name the header by its folder (\"loop/Clock.h\")"
done < <(grep -rnE '^\s*#\s*include\s*"\.\.?/' src tests bench \
           --include='*.h' --include='*.cpp' || true)

# Below app/: the platform's lower layers, the watching, the recording and the backends.
below_app=(src/platform/observers src/platform/files src/platform/memory src/platform/text
           src/platform/loop src/platform/components src/platform/form src/watch src/record
           src/backend_headless src/backend_qt src/backend_web)
while IFS= read -r place; do
  complain "$place: the application object below app/; take the loop" \
    "(MessageLoop::current()) or what the caller hands in"
done < <(grep -rnE '^[^/]*(\bextern\b[^;]*\bApplication\b|\bApplication\s*(->|\.))' \
           "${below_app[@]}" --include='*.h' --include='*.cpp' || true)

if [ "$failed" -eq 0 ]; then
  echo "fence: no relative include, no application object below app/"
fi
exit "$failed"
