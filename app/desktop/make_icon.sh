#!/bin/sh
# Makes the desktop icon from the built-in logo (ImageMagick). The result is
# committed; run again only when the logo changes.
set -e
here=$(dirname "$0")
convert -size 128x128 xc:'#101018' \
  \( "$here/../../panels/images/logo.png" -resize 122x \) -gravity center -composite \
  -strip "$here/vornhold.png"
