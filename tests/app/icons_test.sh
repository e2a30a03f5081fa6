#!/bin/sh
# The committed icons are the renderings of their drawings (as
# app/desktop/make_icons.sh makes them): the small mark up to 32 pixels,
# the large one from 48.
set -e
source=$1
icons="$source/app/desktop/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 128 256; do
  drawing=vornhold.svg
  [ "$size" -gt 32 ] || drawing=vornhold-small.svg
  rsvg-convert -w "$size" -h "$size" "$icons/$drawing" -o "$work/$size.png"
  differ=$(compare -metric AE "$work/$size.png" "$icons/vornhold-$size.png" null: 2>&1) || true
  [ "$differ" = 0 ] || { echo "vornhold-$size.png is not $drawing rendered ($differ pixels differ)"; exit 1; }
done
echo "icons ok"
