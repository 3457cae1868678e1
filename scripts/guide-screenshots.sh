#!/usr/bin/env bash
# Takes the pictures of the players' guide (docs/guide-ja.md) from the real window, under wine64
# and Xvfb in wine prefixes of its own (build/guide-prefix, build/guide-prefix-144), and writes
# them to docs/images as PNG: the editor with a save open in both window modes (a character
# with every box), the same window with the ninth character (boxes it lacks), the list of
# changes, the restore dialog, the slot dialog and the dialog of bringing a character, at 96 DPI (NAME.png) and at 144 DPI (NAME@1.5x.png);
# beside each picture of a dialog, NAME.record.txt and NAME@1.5x.record.txt: the dialog's size
# and fixed texts, which the window tests (tests/gui/guide_pictures_test.cpp) compare with the
# dialogs the build shows, so that a changed dialog fails until its pictures are taken again.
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
# At 96 DPI the pictures the page shows at their natural size; at 144 DPI (150%) the same
# pictures as NAME@1.5x.png, which the page offers to a browser on such a display (srcset), so
# that the text stays sharp there. Each DPI has a prefix of its own.
mkdir -p "$images"
for dpi in 96 144; do
  suffix=""; prefix=$root/build/guide-prefix
  [ "$dpi" = 96 ] || { suffix="@1.5x"; prefix=$root/build/guide-prefix-$dpi; }
  FB_GUI_PREFIX=$prefix FB_GUI_DPI=$dpi FB_HEADLESS=1 fb_gui_env_setup || exit 1
  rm -rf "$shots" && mkdir -p "$shots"
  /usr/lib/wine/wine64 "$build/tests/gui/guide_screenshots.exe" "$(printf 'Z:%s' "${shots//\//\\}")" </dev/null ||
    { echo "guide-screenshots: taking the pictures at $dpi DPI failed" >&2; exit 1; }
  for name in window-small window-ninth window-large changes-dialog restore-dialog slot-dialog copy-dialog; do
    convert "$shots/$name.bmp" -strip "$images/$name$suffix.png" || exit 1
    echo "guide-screenshots: docs/images/$name$suffix.png"
  done
  for name in changes-dialog restore-dialog slot-dialog copy-dialog; do
    cp "$shots/$name.record.txt" "$images/$name$suffix.record.txt" || exit 1
  done
  fb_gui_env_stop
done
