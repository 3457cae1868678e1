#!/usr/bin/env bash
# The project's one test command. On a fresh Debian machine it installs what is missing,
# configures and builds the three presets (native, win64, win32), runs the native tests,
# runs the 64-bit Windows tests under wine64 in the build's own prefix, repeats the tests of
# read-only files as an unprivileged user (root may write those), loads the players' guide page
# of the release zip in a headless browser, and fuzzes each
# file reader for a short while. Every stage runs unless a build it needs failed (then it is
# skipped with one line); the exit code is non-zero if any stage failed or was skipped.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
logs=$root/build/test-logs
wine_prefix=$root/build/win64/wineprefix
failed=() skipped=()

gui_prefix=$root/build/win64/gui-prefix
. scripts/wine-stop.sh

# Set before anything starts: the wine servers that the tests start in the build's prefixes
# (they would end by themselves a minute after the last test) end with this command, and every
# process of them with it, also when a stage fails or the run is interrupted.
trap 'fb_wine_stop "$wine_prefix" "$gui_prefix"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

stage() {  # stage NAME [--after STAGE]... COMMAND... : runs one stage, remembers a failure, carries on
  local name=$1 need; shift
  echo "=== $name"
  while [ "${1:-}" = --after ]; do
    need=$2; shift 2
    if printf '%s\n' "${failed[@]}" "${skipped[@]}" | grep -qxF -- "$need"; then
      echo "--- skipped: $need failed"
      skipped+=("$name")
      return
    fi
  done
  if ! "$@"; then
    failed+=("$name")
    echo "!!! $name FAILED"
  fi
}

scripts/install-deps.sh all || { echo "installing the build dependencies failed" >&2; exit 1; }
mkdir -p "$logs"
# Logs of an earlier run would speak for stages that do not run this time.
rm -f "$logs"/ctest-*.log "$logs"/*-junit.xml "$logs/fuzz-summary.txt"

build() {  # build PRESET
  cmake --preset "$1" >"$logs/configure-$1.log" 2>&1 || { cat "$logs/configure-$1.log"; return 1; }
  cmake --build --preset "$1" -j "$jobs" >"$logs/build-$1.log" 2>&1 || { tail -n 60 "$logs/build-$1.log"; return 1; }
}

native_tests() {
  ctest --preset native -j "$jobs" --output-junit "$logs/native-junit.xml" 2>&1 | tee "$logs/ctest-native.log"
  return "${PIPESTATUS[0]}"
}

wine_tests() {
  local rc
  # The test programs need no display; the prefix is created on first use by the emulator.
  # A test is retried once: on a loaded machine wine has been seen, rarely, to lose a test
  # process at start with no output at all; a real fault fails both runs. The summary names
  # every test that needed its retry.
  env -u DISPLAY ctest --preset win64 -j "$jobs" -LE gui --repeat until-pass:2 --output-junit "$logs/win64-junit.xml" \
    2>&1 | tee "$logs/ctest-win64.log"
  rc=${PIPESTATUS[0]}
  fb_wine_stop "$wine_prefix" || rc=1
  return "$rc"
}

# Every stage ends the wine it started; this makes sure no process of the run's prefixes
# (the build's, the window tests', the unprivileged user's) is left behind.
no_wine_left() {
  fb_wine_stop "$wine_prefix" "$gui_prefix" || return 1
  local left
  left=$(fb_wine_leftovers "$root/build/" /tmp/fbedit-unprivileged.)
  [ -z "$left" ] && return 0
  echo "wine processes of this run are still running:"
  echo "$left" | sed 's/^/  /'
  echo "$left" | while read -r pid _; do kill -9 "$pid" 2>/dev/null; done
  return 1
}

stage "build native" build native
stage "build win64" build win64
stage "build win32" build win32  # compile and link only
stage "Windows programs import only Windows' own DLLs" --after "build win64" --after "build win32" scripts/check-imports.sh
stage "release zips hold the programs, the guide and the license" --after "build win64" --after "build win32" scripts/check-zips.sh
stage "guide page in a browser (pictures, links, 800 px, version)" --after "release zips hold the programs, the guide and the license" \
  scripts/check-guide-page.py "build/win64/FB_EDIT-$(sed -n 's/^set(FB_EDIT_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)-win64.zip"
stage "tests native" --after "build native" native_tests
stage "tests win64 under wine64" --after "build win64" wine_tests
stage "GUI tests under wine64 and Xvfb" --after "build win64" scripts/gui-tests.sh build/win64
stage "read-only refusals as an unprivileged user" --after "build native" --after "build win64" scripts/unprivileged-tests.sh
stage "fuzzing (short bounded run)" scripts/fuzz-smoke.sh
stage "no wine process left behind" no_wine_left

echo
echo "=== Summary"
for log in "$logs/ctest-native.log" "$logs/ctest-win64.log" "$logs/ctest-gui.log"; do
  [ -f "$log" ] || continue
  echo "--- $(basename "$log" .log)"
  grep -E "tests passed|tests failed|The following tests|^\s+[0-9]+ - " "$log"
  scripts/retried-tests.sh "$log"
done
[ -f "$logs/fuzz-summary.txt" ] && { echo "--- fuzzing"; cat "$logs/fuzz-summary.txt"; }
[ ${#skipped[@]} -gt 0 ] && printf 'SKIPPED: %s\n' "${skipped[@]}"
[ ${#failed[@]} -gt 0 ] && printf 'FAILED: %s\n' "${failed[@]}"
[ ${#failed[@]} -eq 0 ] && [ ${#skipped[@]} -eq 0 ] || exit 1
echo "ALL PASSED"
