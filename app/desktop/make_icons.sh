#!/bin/sh
# Renders the application icon in the hicolor sizes from its two drawings
# (librsvg2-bin): the small mark for 16, 24 and 32 pixels, the large mark
# from 48 up (and as the scalable icon). The PNGs are committed; run again
# only when a drawing changes.
set -e
here=$(cd "$(dirname "$0")/icons" && pwd)
for size in 16 24 32; do
  rsvg-convert -w "$size" -h "$size" "$here/vornhold-small.svg" -o "$here/vornhold-$size.png"
done
for size in 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/vornhold.svg" -o "$here/vornhold-$size.png"
done
