#!/usr/bin/env bash
# Root may open read-only files for writing (natively and under wine), so the tests of
# read-only refusals skip themselves as root. This runs them again as the unprivileged user
# "nobody": the data layer's and fbedit's natively and under wine64, and the window's (a read-only save or
# Memory.dat refused by fb_edit.exe) under wine64 and Xvfb, in a wine prefix and on a display
# of nobody's own. It fails if any of them still skips or fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
filter='*ReadOnly*'
user=nobody
if [ "$(id -u)" -ne 0 ]; then
  echo "unprivileged-tests: already unprivileged; the normal test run covers read-only files"
  exit 0
fi

as_user() { runuser -u "$user" -- env -u DISPLAY HOME="$home" TMPDIR="$home" "$@"; }

# Set before anything starts. The wine servers in that user's prefixes end by themselves a
# minute after their last program, and at once here, before their folder goes.
. scripts/wine-stop.sh
home=
cleanup() {
  [ -n "$home" ] || return 0
  local prefix
  for prefix in "$home/wineprefix" "$home/gui-prefix"; do
    [ -d "$prefix" ] || continue
    as_user env WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null
    as_user env WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -w 2>/dev/null
  done
  # As root: whatever of that user's prefixes outlived its server goes too.
  fb_wine_stop "$home/wineprefix" "$home/gui-prefix" >/dev/null 2>&1
  rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A folder of that user's own, outside the checkout (which may sit where nobody else may go);
# the test programs are copied into it.
home=$(mktemp -d /tmp/fbedit-unprivileged.XXXXXX)
chmod 755 "$home"
cp build/native/datafiles/datafiles_tests build/native/cli/fbedit_tests "$home/"
cp build/win64/datafiles/datafiles_tests.exe build/win64/cli/fbedit_tests.exe build/win64/tests/gui/gui_tests.exe \
  build/win64/editor/fb_edit.exe scripts/wine-gui-env.sh scripts/wine-stop.sh "$home/"
chown -R "$user" "$home"

check() {  # check NAME COMMAND... : runs the filtered tests, fails on a failure or a skip
  local name=$1 out; shift
  out=$("$@" --gtest_filter="$filter" 2>&1); local rc=$?
  echo "$out" | grep -E '^\[ *(OK|FAILED|SKIPPED) *\]|tests? ran|PASSED'
  if [ $rc -ne 0 ] || echo "$out" | grep -q '\[  SKIPPED \]' || ! echo "$out" | grep -q '\[  PASSED  \]'; then
    echo "!!! $name: read-only tests failed or skipped as $user"
    return 1
  fi
}

failed=0
echo "--- native, as $user"
check native as_user "$home/datafiles_tests" || failed=1
check "fbedit, native" as_user "$home/fbedit_tests" || failed=1

echo "--- win64 under wine64, as $user"
prefix=$home/wineprefix
export_wine="WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d"
# Start wine's server and services detached, so they hold none of our pipes.
as_user env $export_wine sh -c '/usr/lib/wine/wine64 wineboot -i; /usr/lib/wine/wineserver64 -p60; /usr/lib/wine/wine64 wineboot' \
  </dev/null >/dev/null 2>&1
check win64 as_user env $export_wine /usr/lib/wine/wine64 "$home/datafiles_tests.exe" || failed=1
check "fbedit, win64" as_user env $export_wine /usr/lib/wine/wine64 "$home/fbedit_tests.exe" || failed=1
as_user env $export_wine /usr/lib/wine/wineserver64 -k 2>/dev/null
as_user env $export_wine /usr/lib/wine/wineserver64 -w 2>/dev/null

echo "--- the window under wine64 and Xvfb, as $user"
# gui_tests finds fb_edit.exe beside itself; the window gets a prefix and an Xvfb of its own.
check window as_user env FB_GUI_PREFIX="$home/gui-prefix" FB_HEADLESS=1 bash -c '
  cd "$HOME" && . ./wine-gui-env.sh || exit 1
  trap fb_gui_env_stop EXIT
  fb_gui_env_setup || exit 1
  /usr/lib/wine/wine64 ./gui_tests.exe "$@" </dev/null' gui_tests || failed=1
exit $failed
