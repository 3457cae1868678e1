#!/bin/sh
# Draws fb_edit.ico: a save disk in winter blue with a white snow-flake on its label, at
# 16, 32 and 48 pixels (each drawn large and scaled down). Needs ImageMagick's `convert`.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The disk on a 256-pixel canvas: body, shutter with its slot, and the label.
convert -size 256x256 xc:none \
  -fill '#1f4e8c' -stroke '#0d2a52' -strokewidth 8 \
  -draw 'path "M 20,12 L 206,12 L 244,50 L 244,236 Q 244,244 236,244 L 20,244 Q 12,244 12,236 L 12,20 Q 12,12 20,12 Z"' \
  -stroke none -fill '#c9d6e3' -draw 'rectangle 64,16 188,92' \
  -fill '#1f4e8c' -draw 'rectangle 150,28 172,80' \
  -fill '#eef6ff' -stroke '#0d2a52' -strokewidth 4 -draw 'roundrectangle 40,120 216,236 10,10' \
  "$tmp/disk.png"

# The snow-flake: three crossing strokes with small branches, centred on the label.
convert "$tmp/disk.png" -stroke '#3a8fd6' -strokewidth 9 -fill none \
  -draw 'line 128,128 128,228' \
  -draw 'line 85,153 171,203' \
  -draw 'line 85,203 171,153' \
  -strokewidth 6 \
  -draw 'polyline 114,138 128,150 142,138' \
  -draw 'polyline 114,218 128,206 142,218' \
  -draw 'polyline 88,168 106,164 100,148' \
  -draw 'polyline 168,188 150,192 156,208' \
  -draw 'polyline 88,188 106,192 100,208' \
  -draw 'polyline 168,168 150,164 156,148' \
  "$tmp/icon256.png"

for s in 48 32 16; do
  convert "$tmp/icon256.png" -filter Lanczos -resize ${s}x${s} -unsharp 0x0.6 "$tmp/icon$s.png"
done
convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" fb_edit.ico
