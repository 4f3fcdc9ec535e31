#!/usr/bin/env bash
# Installs what building and running Vantrel needs on Debian 12, and nothing
# when it is all there already.
#   bash scripts/setup.sh        build and run set
#   bash scripts/setup.sh test   build and run set plus what the tests need
#   bash scripts/setup.sh web    what building the program for a browser page needs
set -euo pipefail

# qt6-base-dev pulls in the OpenGL headers (libgl-dev) that Qt's CMake package
# looks for; listed anyway so the need is visible here. libxcb1-dev: the display probe.
# librsvg2-bin renders the launcher icons from their SVG while building.
# nlohmann-json3-dev: vantrel-scenario, built by default next to the program, writes its
# traces with it. qt6-wayland: the window natively on Wayland.
run_packages=(qt6-base-dev libgl-dev libxcb1-dev cmake g++ make fonts-liberation2 librsvg2-bin
  nlohmann-json3-dev qt6-wayland)
# desktop-file-utils to groff-base check and build the Debian package and its desktop files.
# locales: the charmaps localedef needs to build test locales. xauth: a display that refuses
# us. at-spi2-core, dbus-daemon and python3-pyatspi: the accessibility bus and the
# screen-reader client of the real-window tests. weston: the compositor of the Wayland test.
# libxcb-damage0-dev: the benchmarks time a window's first full paint by the drawing the X
# server reports.
test_packages=(libgtest-dev pkg-config libxcb-damage0-dev xvfb xdotool openbox imagemagick
  x11-utils wmctrl desktop-file-utils appstream lintian dpkg-dev man-db groff-base
  locales xauth at-spi2-core dbus-daemon python3-pyatspi weston)
# valgrind: the real-window test of the program's memory from start to exit.
test_packages+=(valgrind)
# xfwm4, icewm and fluxbox: the window managers the window, high-DPI and keyboard tests run
# under besides openbox (xfwm4 on a session bus of its own, from dbus-daemon).
test_packages+=(xfwm4 icewm fluxbox)

# emscripten (with Debian's nodejs, which the machine may have from elsewhere): the program for a
# browser page. nlohmann-json3-dev: the trace writer, in that build too. chromium: the page's
# tests drive it headless.
web_packages=(emscripten nlohmann-json3-dev cmake make)
test_packages+=(emscripten chromium)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  *) echo "usage: $0 [run|test|web]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all ${#wanted[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
# No questions: CI runs this without a terminal.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
