#!/usr/bin/env bash
# Builds the release zips of the win64 and win32 presets (CPack) and checks what they hold:
# the two programs, the players' guide and the license at the top, and the guide's pictures
# under images/ when the guide has them. Run after both presets were built.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
version=$(sed -n 's/^set(FB_EDIT_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)
failed=0

for preset in win64 win32; do
  zip=build/$preset/FB_EDIT-$version-$preset.zip
  rm -f "$zip"
  if ! cmake --build --preset "$preset" --target package >"build/$preset/package.log" 2>&1; then
    echo "!!! $preset: making the zip failed"; tail -n 20 "build/$preset/package.log"
    failed=1; continue
  fi
  if [ ! -f "$zip" ]; then
    echo "!!! $preset: no $zip"; failed=1; continue
  fi
  listing=$(cmake -E tar tf "$zip" 2>&1) || { echo "!!! $zip cannot be read: $listing"; failed=1; continue; }
  for wanted in fb_edit.exe fbedit.exe guide-ja.md LICENSE.txt; do
    if ! grep -qx "$wanted" <<<"$listing"; then
      echo "!!! $zip lacks $wanted"; failed=1
    fi
  done
  for picture in $(grep -o 'images/[A-Za-z0-9_.-]*\.png' docs/guide-ja.md | sort -u); do
    grep -qx "$picture" <<<"$listing" || { echo "!!! $zip lacks $picture, which the guide shows"; failed=1; }
  done
  # The programs in the zip are the ones the build made.
  check=$(mktemp -d)
  (cd "$check" && cmake -E tar xf "$OLDPWD/$zip" fb_edit.exe) &&
    cmp -s "$check/fb_edit.exe" "build/$preset/editor/fb_edit.exe" ||
    { echo "!!! $zip: fb_edit.exe is not the one just built"; failed=1; }
  rm -rf "$check"
  echo "$zip: $(wc -l <<<"$listing") entries"
done
exit $failed
