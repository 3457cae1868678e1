#!/usr/bin/env bash
# Takes the pictures of the players' guide (docs/guide-ja.md) from the real window, under wine64
# and Xvfb in a wine prefix of its own (build/guide-prefix), and writes them to docs/images as
# PNG: the editor with a save open in both window modes, and the restore dialog.
#
#   scripts/guide-screenshots.sh        (builds what is missing in build/win64 first)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
build=$root/build/win64
shots=$root/build/guide-shots
images=$root/docs/images

. scripts/wine-gui-env.sh
trap fb_gui_env_stop EXIT
trap 'exit 130' INT; trap 'exit 143' TERM HUP

cmake --build --preset win64 -j "$(nproc 2>/dev/null || echo 2)" --target fb_edit guide_screenshots >/dev/null ||
  { echo "guide-screenshots: building failed" >&2; exit 1; }
FB_GUI_PREFIX=$root/build/guide-prefix FB_HEADLESS=1 fb_gui_env_setup || exit 1

rm -rf "$shots" && mkdir -p "$shots" "$images"
/usr/lib/wine/wine64 "$build/tests/gui/guide_screenshots.exe" "$(printf 'Z:%s' "${shots//\//\\}")" </dev/null ||
  { echo "guide-screenshots: taking the pictures failed" >&2; exit 1; }
for name in window-small window-large restore-dialog; do
  convert "$shots/$name.bmp" -strip "$images/$name.png" || exit 1
  echo "guide-screenshots: docs/images/$name.png"
done
