#!/usr/bin/env bash
# The log's time stamps under locales whose time format is not "%H:%M:%S":
# one whose separator is a three-byte character (U+2236, built here with
# localedef) and Japanese ("%H時%M分%S秒", whose hour unit is no separator).
# Every saved line is valid UTF-8 and its stamp carries the whole separator.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

locales="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-locales.XXXXXX")"
trap 'cleanup; rm -rf "$locales"' EXIT
# POSIX's time format with U+2236 RATIO in place of the colons.
sed -n '/^LC_TIME/,/^END LC_TIME/p' /usr/share/i18n/locales/POSIX |
  sed 's/^t_fmt .*/t_fmt "%H<U2236>%M<U2236>%S"/' >"$locales/ratio.source"
localedef --no-archive -c -f UTF-8 -i "$locales/ratio.source" "$locales/xx_RATIO.UTF-8" >/dev/null 2>&1 || true
localedef --no-archive -c -f UTF-8 -i ja_JP "$locales/ja_JP.UTF-8" >/dev/null 2>&1 || true
for name in xx_RATIO.UTF-8 ja_JP.UTF-8; do
  [ -f "$locales/$name/LC_TIME" ] || fail "localedef did not build $name"
done

# Runs the program under LC_TIME $1, starts the test, saves, and checks that
# the first line is "HH$2NN$2SS Test Started ..." in valid UTF-8.
check_locale() {
  local locale="$1" separator="$2" first
  APP_ENV=(LOCPATH="$locales" LC_TIME="$locale")
  app_start "$BINARY"
  app_window
  save_log_after_timer_on "$WINDOW" 20 "$locale"
  iconv -f UTF-8 -t UTF-8 "$WORK_DIR/$SAVED" >/dev/null 2>&1 ||
    fail "$locale: $SAVED is not valid UTF-8: $(head -n 1 "$WORK_DIR/$SAVED" | od -An -tx1 | head -n 1)"
  first="$(head -n 1 "$WORK_DIR/$SAVED" | tr -d '\r')"
  [[ "$first" =~ ^[0-2][0-9]"$separator"[0-5][0-9]"$separator"[0-5][0-9]\ Test\ Started ]] ||
    fail "$locale: first line '$first', want its stamp with '$separator'"
  log "$locale: '$first'"
  import -window root "$E2E_ARTIFACTS/time-separator-${locale%%.*}.png"
  wmctrl -i -c "$WINDOW"
  app_wait_exit 20 || fail "$locale: still running 20 s after the close request"
  rm -rf "$WORK_DIR"
  WORK_DIR=""
}

BINARY="$1"
check_locale xx_RATIO.UTF-8 $'\u2236'
check_locale ja_JP.UTF-8 ":"
