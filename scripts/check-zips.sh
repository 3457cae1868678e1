#!/usr/bin/env bash
# Builds the release zips of the win64 and win32 presets (CPack) and checks what they hold:
# one folder FB_EDIT-<version>/ and nothing beside it (so "extract here" makes that folder), in
# it the two programs, the players' guide page 使い方.html (UTF-8, with every picture it shows
# under images/), the read-me はじめにお読みください.txt (UTF-8 with a byte-order mark, CR LF)
# and the license, and no Markdown file. Run after both presets were built.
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
  # Everything lies in the one folder; below, names are taken inside it.
  top=FB_EDIT-$version
  loose=$(grep -v "^$top/" <<<"$listing")
  if [ -n "$loose" ]; then
    echo "!!! $zip holds entries outside its folder $top/: $(head -n 5 <<<"$loose" | tr '\n' ' ')"; failed=1
  fi
  listing=$(sed -n "s|^$top/||p" <<<"$listing" | grep -v '^$')
  for wanted in fb_edit.exe fbedit.exe 使い方.html はじめにお読みください.txt LICENSE.txt; do
    if ! grep -qx "$wanted" <<<"$listing"; then
      echo "!!! $zip lacks $wanted"; failed=1
    fi
  done
  if grep -q '\.md$' <<<"$listing"; then
    echo "!!! $zip holds a Markdown file, which Windows has no program for: $(grep '\.md$' <<<"$listing" | tr '\n' ' ')"; failed=1
  fi
  check=$(mktemp -d)
  (cd "$check" && cmake -E tar xf "$OLDPWD/$zip" "$top/使い方.html" "$top/はじめにお読みください.txt") 2>/dev/null
  # The page: UTF-8 with its head, and every picture it names (in src and srcset) in the zip.
  page=$check/$top/使い方.html
  if [ -f "$page" ]; then
    iconv -f UTF-8 -t UTF-8 "$page" >/dev/null 2>&1 || { echo "!!! $zip: 使い方.html is not UTF-8"; failed=1; }
    for needed in '<meta charset="utf-8">' '<title>' '<style>'; do
      grep -qF "$needed" "$page" || { echo "!!! $zip: 使い方.html has no $needed"; failed=1; }
    done
    pictures=$(grep -o 'images/[^" ,]*' "$page" | sort -u)
    [ -n "$pictures" ] || { echo "!!! $zip: 使い方.html shows no picture"; failed=1; }
    for picture in $pictures; do
      grep -qxF "$picture" <<<"$listing" || { echo "!!! $zip lacks $picture, which 使い方.html shows"; failed=1; }
    done
  fi
  # The read-me as Notepad of every Windows version reads it: a byte-order mark and CR LF.
  readme=$check/$top/はじめにお読みください.txt
  if [ -f "$readme" ]; then
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
      { echo "!!! $zip: はじめにお読みください.txt does not start with the UTF-8 byte-order mark"; failed=1; }
    lfs=$(tr -cd '\n' <"$readme" | wc -c)
    crs=$(tr -cd '\r' <"$readme" | wc -c)
    crlfs=$(grep -c $'\r$' "$readme")
    [ "$lfs" -gt 0 ] && [ "$lfs" = "$crlfs" ] && [ "$crs" = "$lfs" ] &&
      [ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
      { echo "!!! $zip: はじめにお読みください.txt has lines that do not end in CR LF"; failed=1; }
    grep -q 'fb_edit\.exe' "$readme" && grep -q '使い方\.html' "$readme" ||
      { echo "!!! $zip: はじめにお読みください.txt does not name both fb_edit.exe and 使い方.html"; failed=1; }
  fi
  rm -rf "$check"
  # The programs in the zip are the ones the build made.
  check=$(mktemp -d)
  (cd "$check" && cmake -E tar xf "$OLDPWD/$zip" "$top/fb_edit.exe" "$top/fbedit.exe") &&
    cmp -s "$check/$top/fb_edit.exe" "build/$preset/editor/fb_edit.exe" &&
    cmp -s "$check/$top/fbedit.exe" "build/$preset/cli/fbedit.exe" ||
    { echo "!!! $zip: fb_edit.exe or fbedit.exe is not the one just built"; failed=1; }
  rm -rf "$check"
  echo "$zip: $(wc -l <<<"$listing") entries"
done
exit $failed
