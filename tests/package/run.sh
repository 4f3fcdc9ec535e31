#!/usr/bin/env bash
# Checks the program as a user gets it, from a built build directory:
#   bash tests/package/run.sh build
#   1. `cmake --install` into a scratch tree: it holds the files README.md lists, the
#      desktop entry, the metainfo and the tree as a whole validate, every file carries the one application id, the
#      32-pixel icon matches the window icon, and the manual page renders cleanly;
#   2. `cpack -G DEB`: version, dependencies, the recommended Wayland plug-in and file
#      list are right, and lintian reports no error and no warning;
#   3. the package installs with apt-get, the installed program passes the
#      real-window tests of its window and close box and of Wayland (where it runs as
#      the manual page says, with the plug-in the package recommends), and apt-get
#      purge removes it.
# Exit codes: 0 all three steps passed; 1 a step failed (a failed step still
# purges); 77 skipped, which is no failure: steps 1 and 2 passed, but step 3
# could not run here, for the reason printed last. Step 3 needs root or sudo,
# and leaves a package that is installed already alone.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: $0 build-directory}" && pwd)"
app_id=com.vantrel.vantrel
package=vantrel
version=1.0.0.0

# Every file the package installs, below /usr.
expected_files="$(sort <<EOF
bin/Vantrel
bin/vantrel-scenario
share/applications/$app_id.desktop
share/doc/$package/changelog.gz
share/doc/$package/copyright
share/icons/hicolor/16x16/apps/$app_id.png
share/icons/hicolor/24x24/apps/$app_id.png
share/icons/hicolor/32x32/apps/$app_id.png
share/icons/hicolor/48x48/apps/$app_id.png
share/icons/hicolor/64x64/apps/$app_id.png
share/icons/hicolor/128x128/apps/$app_id.png
share/icons/hicolor/256x256/apps/$app_id.png
share/icons/hicolor/scalable/apps/$app_id.svg
share/man/man1/Vantrel.1.gz
share/man/man1/vantrel-scenario.1.gz
share/metainfo/$app_id.metainfo.xml
EOF
)"

log() { echo "[package] $*"; }
fail() {
  log "FAIL: $*"
  exit 1
}
# Only step 3 skips, after the others have passed.
skip() {
  log "SKIP: install, run and purge: $*; the installed tree and the package passed"
  exit 77
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-package.XXXXXX")"
as_root=()
installed=no
teardown() {
  if [ "$installed" = yes ]; then
    log "purging $package"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=300 "$package" >/dev/null ||
      log "apt-get purge $package failed; remove it by hand"
  fi
  rm -rf "$scratch"
}
trap teardown EXIT
trap 'exit 1' INT TERM

# Prints the files below a directory, relative to it, one a line, sorted.
files_below() {
  (cd "$1" && find . -type f -printf '%P\n' | sort)
}

# The files README.md lists for `cmake --install build --prefix <dir>`: the block that
# follows the line naming that command, sorted.
readme_files() {
  awk '/`cmake --install build --prefix <dir>`/ { named = 1 }
    named && /^```/ { if (inside) exit; inside = 1; next }
    inside' "$root/README.md" | sort
}

# ---- 1. the installed tree
[ "$(readme_files)" = "$expected_files" ] ||
  fail "README.md lists other installed files:$(diff <(echo "$expected_files") <(readme_files) || true)"
tree="$scratch/tree"
cmake --install "$build" --prefix "$tree/usr" >/dev/null
[ "$(files_below "$tree/usr")" = "$expected_files" ] ||
  fail "cmake --install laid out other files:$(diff <(echo "$expected_files") <(files_below "$tree/usr") || true)"

desktop="$tree/usr/share/applications/$app_id.desktop"
metainfo="$tree/usr/share/metainfo/$app_id.metainfo.xml"
# desktop-file-validate prints hints even when it passes; clean means silent.
report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
# The tree check finds the launchable's desktop entry and its icon.
appstreamcli validate-tree --no-net "$tree" || fail "appstreamcli validate-tree"

grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=Vantrel" "$desktop" || fail "the desktop entry starts another program"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo carries another id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches another desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lists no release $version"

# The launcher icon and the window icon are one picture.
compare -metric AE "$tree/usr/share/icons/hicolor/32x32/apps/$app_id.png" \
  "$root/packaging/vantrel.xpm" null: 2>"$scratch/compare" ||
  fail "the 32-pixel icon differs from the window icon in $(cat "$scratch/compare") pixels"
for png in "$tree"/usr/share/icons/hicolor/*x*/apps/"$app_id".png; do
  size="$(basename "$(dirname "$(dirname "$png")")")"
  [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$png is not $size"
done

# man reports roff and layout problems on stderr while it renders.
for page in Vantrel vantrel-scenario; do
  warnings="$(MANWIDTH=80 man --warnings -l "$tree/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "the manual page $page(1) renders with warnings: $warnings"
done
log "installed tree: $(wc -l <<<"$expected_files") files, all valid"

# ---- 2. the package
(cd "$build" && rm -f ./*.deb && cpack -G DEB >"$scratch/cpack.out" 2>&1) ||
  fail "cpack failed: $(tail -n 20 "$scratch/cpack.out")"
deb="$build/${package}_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack made no $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in fonts-liberation2 libqt6widgets6 libc6; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
# The Wayland plug-in is recommended, not required: the program runs on X11 without it.
[[ ", $(dpkg-deb -f "$deb" Recommends)," == *", qt6-wayland,"* ]] ||
  fail "Recommends lacks qt6-wayland: $(dpkg-deb -f "$deb" Recommends)"
packaged="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./usr/||p' | grep -v -e '^$' -e '/$' | sort)"
[ "$packaged" = "$expected_files" ] ||
  fail "the package holds other files:$(diff <(echo "$expected_files") <(echo "$packaged") || true)"
# Stripping must keep the version record.
dpkg-deb -x "$deb" "$scratch/unpacked"
readelf -p .note.vantrel.version "$scratch/unpacked/usr/bin/Vantrel" | grep -q "FileVersion=$version" ||
  fail "the packaged program lost its version record"
# Errors and warnings fail; info tags are advice (the bindnow and fortify ones
# follow the build flags, and removing .comment would invite removing notes too).
findings="$(lintian --fail-on error,warning "$deb" 2>&1)" || fail "lintian: $findings"
log "$(basename "$deb"): lintian clean, depends on $depends"

# ---- 3. install, run, purge
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  as_root=(sudo)
else
  skip "installing the package needs root or sudo"
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed$'; then
  skip "$package is installed already and is left alone; apt-get purge $package to test it"
fi

installed=yes
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=300 "$deb" >"$scratch/apt.out" 2>&1 ||
  fail "apt-get install failed: $(tail -n 20 "$scratch/apt.out")"
[ "$(dpkg-query -W -f='${Version}' "$package")" = "$version" ] || fail "dpkg lists another version"
listed="$(dpkg -L "$package" | sed -n 's|^/usr/||p' | while read -r path; do
  [ -d "/usr/$path" ] || echo "$path"
done | sort)"
[ "$listed" = "$expected_files" ] || fail "dpkg lists other files:$(diff <(echo "$expected_files") <(echo "$listed") || true)"
[ "$(command -v Vantrel)" = /usr/bin/Vantrel ] || fail "Vantrel is not found on PATH as /usr/bin/Vantrel"
log "installed $package $version"

E2E_ARTIFACTS="${E2E_ARTIFACTS:-$root/tests/e2e/artifacts}/installed" \
  bash "$root/tests/e2e/run.sh" /usr/bin/Vantrel "$root/tests/e2e/test_window.sh" \
  "$root/tests/e2e/test_wayland.sh" || fail "the installed program failed its window tests"

installed=no
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=300 "$package" >"$scratch/apt.out" 2>&1 ||
  fail "apt-get purge failed: $(tail -n 20 "$scratch/apt.out")"
! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed$' || fail "$package still installed"
while read -r path; do
  [ ! -e "/usr/$path" ] || fail "/usr/$path is still there after purge"
done <<<"$expected_files"
log "purged $package: none of its files is left"
