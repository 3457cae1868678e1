#!/usr/bin/env bash
# The project's one test command. On a fresh Debian machine it installs what is missing,
# configures and builds the three presets (native, win64, win32), runs the native tests,
# runs the 64-bit Windows tests under wine64 in the build's own prefix, repeats the tests of
# read-only files as an unprivileged user (root may write those), and fuzzes each
# file reader for a short while. Every stage runs; the exit code is non-zero if any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
logs=$root/build/test-logs
failed=()

stage() {  # stage NAME COMMAND... : runs one stage, remembers a failure, carries on
  local name=$1; shift
  echo "=== $name"
  if ! "$@"; then
    failed+=("$name")
    echo "!!! $name FAILED"
  fi
}

scripts/install-deps.sh all || { echo "installing the build dependencies failed" >&2; exit 1; }
mkdir -p "$logs"

build() {  # build PRESET
  cmake --preset "$1" >"$logs/configure-$1.log" 2>&1 || { cat "$logs/configure-$1.log"; return 1; }
  cmake --build --preset "$1" -j "$jobs" >"$logs/build-$1.log" 2>&1 || { tail -n 60 "$logs/build-$1.log"; return 1; }
}

native_tests() {
  ctest --preset native -j "$jobs" --output-junit "$logs/native-junit.xml" 2>&1 | tee "$logs/ctest-native.log"
  return "${PIPESTATUS[0]}"
}

wine_tests() {
  local prefix=$root/build/win64/wineprefix rc
  # The test programs need no display; the prefix is created on first use by the emulator.
  # A test is retried once: on a loaded machine wine has been seen, rarely, to lose a test
  # process at start with no output at all; a real fault fails both runs.
  env -u DISPLAY ctest --preset win64 -j "$jobs" -LE gui --repeat until-pass:2 --output-junit "$logs/win64-junit.xml" \
    2>&1 | tee "$logs/ctest-win64.log"
  rc=${PIPESTATUS[0]}
  WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null
  return "$rc"
}

stage "build native" build native
stage "build win64" build win64
stage "build win32 (compile and link only)" build win32
stage "Windows programs import only Windows' own DLLs" scripts/check-imports.sh
stage "tests native" native_tests
stage "tests win64 under wine64" wine_tests
stage "GUI tests under wine64 and Xvfb" scripts/gui-tests.sh build/win64
stage "read-only refusals as an unprivileged user" scripts/unprivileged-tests.sh
stage "fuzzing (short bounded run)" scripts/fuzz-smoke.sh

echo
echo "=== Summary"
for log in "$logs/ctest-native.log" "$logs/ctest-win64.log" "$logs/ctest-gui.log"; do
  [ -f "$log" ] && { echo "--- $(basename "$log" .log)"; grep -E "tests passed|tests failed|The following tests|^\s+[0-9]+ - " "$log"; }
done
[ -f "$logs/fuzz-summary.txt" ] && { echo "--- fuzzing"; cat "$logs/fuzz-summary.txt"; }
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "ALL PASSED"
