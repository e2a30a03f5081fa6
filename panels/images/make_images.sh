#!/bin/sh
# Draws the built-in pictures with ImageMagick and regenerates the embedded
# PNG data (image_data.cpp). Run from anywhere; needs convert and python3.
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
serif=DejaVu-Serif-Bold

# Logo, 192 by 43: the name in a gold gradient with a dark rim over a
# thin rule.
convert \
  \( -size 192x43 xc:none \
     -fill '#5a3a10' -draw "rectangle 8,36 184,37" \
     -fill '#c89a3a' -draw "rectangle 8,35 184,35" \
     -font "$serif" -pointsize 30 -gravity north \
     -stroke '#1a0e02' -strokewidth 4 -fill '#1a0e02' -annotate +0+1 'Vornhold' \) \
  \( -size 192x43 xc:none -font "$serif" -pointsize 30 -gravity north \
     -fill white -annotate +0+1 'Vornhold' \
     \( -size 192x43 gradient:'#fff4c0'-'#a86c10' \) -compose src-in -composite \) \
  -compose over -composite PNG32:logo.png

# Padlock, 21 by 21: steel shackle over a brass body with a keyhole.
convert -size 21x21 xc:none \
  -fill none -stroke '#202020' -strokewidth 4 -draw "arc 5,2 15,16 180,360" \
  -stroke '#c8c8d0' -strokewidth 2 -draw "arc 5,2 15,16 180,360" \
  -draw "line 5,9 5,10" -draw "line 15,9 15,10" \
  -stroke '#3a2a08' -strokewidth 1 -fill '#d8a830' -draw "roundrectangle 2,9 18,19 2,2" \
  -stroke none -fill '#f0d070' -draw "rectangle 4,11 16,11" \
  -fill '#201400' -draw "circle 10,13 10,14.5" -draw "rectangle 9.5,13 10.5,17" \
  PNG32:lock.png

# State icons, 17 by 17, each on a dark rounded tile.
icon() {
  out=$1
  shift
  convert -size 17x17 xc:none \
    -fill '#181818' -stroke '#606060' -strokewidth 1 -draw "roundrectangle 0,0 16,16 3,3" \
    "$@" "PNG32:$out"
}

# Not wielding: a grey sword struck through in red.
icon icon_not_wielding.png \
  -stroke '#d0d0d8' -strokewidth 2 -draw "line 5,11 12,4" \
  -stroke '#a07830' -strokewidth 2 -draw "line 3,10 6,13" \
  -stroke '#e03030' -strokewidth 2 -fill none -draw "circle 8.5,8.5 8.5,2.5" \
  -draw "line 4.5,4.5 12.5,12.5"

# Asleep: a pale crescent moon with a small z.
icon icon_asleep.png \
  -stroke none -fill '#e8e0a0' -draw "circle 7,9 7,3" \
  -fill '#181818' -draw "circle 10,7 10,2" \
  -stroke '#a0c8ff' -strokewidth 1 -fill none -draw "polyline 10,3 14,3 10,7 14,7"

# Burning hands: a flame, red outside, yellow inside.
icon icon_burning_hands.png \
  -stroke none -fill '#e03010' \
  -draw "path 'M 8.5,2 C 12,6 14,9 12.5,12 C 11.5,14.5 5.5,14.5 4.5,12 C 3.5,9 6,7 6,4 C 7.5,6 8,7 8.5,2 Z'" \
  -fill '#ffb020' \
  -draw "path 'M 8.5,6 C 10.5,8.5 11.5,10.5 10.5,12 C 9.5,13.5 7.5,13.5 6.5,12 C 6,10.5 7.5,9.5 8.5,6 Z'" \
  -fill '#fff0a0' -draw "circle 8.5,11.5 8.5,10.3"

# Shocking grasp: a yellow lightning bolt with a blue glow.
icon icon_shocking_grasp.png \
  -stroke '#4080ff' -strokewidth 2 -fill '#4080ff' -draw "polygon 10,2 4,9 8,9 6,15 13,7 9,7 11,2" \
  -stroke none -fill '#fff040' -draw "polygon 10,2 4,9 8,9 6,15 13,7 9,7 11,2"

# Sickening touch: a green drop with bubbles.
icon icon_sickening_touch.png \
  -stroke '#0a3a0a' -strokewidth 1 -fill '#40c040' \
  -draw "path 'M 8.5,2 C 11,6 13,8.5 13,10.5 C 13,13.5 11,15 8.5,15 C 6,15 4,13.5 4,10.5 C 4,8.5 6,6 8.5,2 Z'" \
  -stroke none -fill '#a0ff80' -draw "circle 7,11 7,9.8" -draw "circle 10,9 10,8.3"

python3 embed_png.py logo.png lock.png icon_not_wielding.png icon_asleep.png \
  icon_burning_hands.png icon_shocking_grasp.png icon_sickening_touch.png > ../image_data.cpp
