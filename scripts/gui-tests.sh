#!/usr/bin/env bash
# The end-to-end tests of fb_edit.exe in a real window (ctest label "gui"): a driver program
# starts the editor under wine64 on an Xvfb display, in a wine prefix of their own, and works
# its window as a person would. Screenshots of both window modes land in build/screenshots.
#
#   scripts/gui-tests.sh [BUILD_DIR]     (default build/win64; gui_tests and fb_edit built)
#
# Run as root, the tests of read-only files skip themselves (root may write those under
# wine); scripts/unprivileged-tests.sh runs them as the unprivileged user "nobody".
# A test is retried once; one that needed the retry is named as flaky after the run.
# Exit code: non-zero when a test failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
build=$(cd "${1:-build/win64}" && pwd) || exit 1
logs=$root/build/test-logs
shots=$root/build/screenshots
mkdir -p "$logs" "$shots"
rm -f "$shots"/*.bmp "$shots"/*.png "$logs/ctest-gui.log" "$logs/gui-144dpi.log"

if [ ! -f "$build/tests/gui/gui_tests.exe" ] || [ ! -f "$build/editor/fb_edit.exe" ]; then
  echo "gui-tests: build gui_tests and fb_edit in $build first" >&2
  exit 1
fi

# Each part runs in a subshell of its own with its own Xvfb and wine server; the clean-up trap
# is set before either starts, so a setup that fails half-way leaves nothing running either.
. scripts/wine-gui-env.sh

# --- As the current user, through ctest ---
rc=0
(
  trap fb_gui_env_stop EXIT
  trap 'exit 130' INT; trap 'exit 143' TERM HUP
  FB_GUI_PREFIX=$build/gui-prefix FB_HEADLESS=1 fb_gui_env_setup || exit 1
  export FB_WINEPREFIX=$WINEPREFIX  # the ctest emulator runs the tests in this prefix
  # A test is retried once: on a loaded machine wine has been seen to lose a process at start;
  # a real fault fails both runs. A test that needed its retry is named below.
  ctest --test-dir "$build" -L gui --repeat until-pass:2 --output-on-failure --output-junit "$logs/gui-junit.xml" 2>&1 |
    tee "$logs/ctest-gui.log"
  exit "${PIPESTATUS[0]}"
) || rc=$?
scripts/retried-tests.sh "$logs/ctest-gui.log"

# --- The window's mirror once more with the display at 144 DPI (150 % scaling) ---
echo "--- the window's layout at 144 DPI"
(
  trap fb_gui_env_stop EXIT
  trap 'exit 130' INT; trap 'exit 143' TERM HUP
  FB_GUI_PREFIX=$build/gui-prefix FB_HEADLESS=1 FB_GUI_DPI=144 fb_gui_env_setup || exit 1
  FB_EXPECT_DPI=144 /usr/lib/wine/wine64 "$build/editor/win32/win32_window_tests.exe" </dev/null \
    >"$logs/gui-144dpi.log" 2>&1
  status=$?
  # The guide's pictures taken at 144 DPI against the dialogs at 144 DPI.
  /usr/lib/wine/wine64 "$build/tests/gui/gui_tests.exe" --gtest_filter='GuidePictures.*' </dev/null \
    >>"$logs/gui-144dpi.log" 2>&1 || status=1
  grep -E '^\[ *(OK|FAILED) *\]|tests? ran|PASSED' "$logs/gui-144dpi.log"
  [ $status -eq 0 ] || echo "!!! the window tests failed at 144 DPI (log: $logs/gui-144dpi.log)"
  exit $status
) || rc=1

for bmp in "$shots"/*.bmp; do
  [ -f "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp" && echo "gui-tests: screenshot ${bmp%.bmp}.png"
done

exit "$rc"
