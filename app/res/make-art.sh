#!/usr/bin/env bash
# Draws the program's pictures (ImageMagick); run it after changing one, and
# commit the results beside it.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none -fill '#1b8fd6' -draw 'circle 128,128 128,12' \
  -fill '#0c2233' -draw 'circle 128,128 128,52' \
  -fill '#e8eef2' -draw 'roundrectangle 70,112 186,144 12,12' \
  -define icon:auto-resize=256,48,32,16 velmora-app-icon.ico
# Cursors, 32 x 32: the pointer, a cross, the resize arrows, add and pressed.
arrow='path "M 1,1 L 1,24 L 7,18 L 12,29 L 16,27 L 11,17 L 19,17 Z"'
convert -size 32x32 xc:none -fill white -stroke black -strokewidth 1.5 -draw "$arrow" Mouse_Normal.png
convert -size 32x32 xc:none -stroke white -strokewidth 3 -draw 'line 16,2 16,30' -draw 'line 2,16 30,16' \
  -stroke black -strokewidth 1 -draw 'line 16,2 16,30' -draw 'line 2,16 30,16' Mouse_Cross.png
convert -size 32x32 xc:none -fill white -stroke black -strokewidth 1.5 \
  -draw 'path "M 2,16 L 9,9 L 9,13 L 23,13 L 23,9 L 30,16 L 23,23 L 23,19 L 9,19 L 9,23 Z"' mouse_resize.png
convert -size 32x32 xc:none -fill white -stroke black -strokewidth 1.5 -draw "$arrow" \
  -fill '#1b8fd6' -stroke none -draw 'rectangle 20,22 30,25' -draw 'rectangle 23,19 26,29' mouse_add.png
convert -size 32x32 xc:none -fill '#1b8fd6' -stroke black -strokewidth 1.5 -draw "$arrow" mouse_active.png
