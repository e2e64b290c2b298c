#!/usr/bin/env bash
# Draws the program's pictures (ImageMagick); run it after changing one, and
# commit the results beside it.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none -fill '#1b8fd6' -draw 'circle 128,128 128,12' \
  -fill '#0c2233' -draw 'circle 128,128 128,52' \
  -fill '#e8eef2' -draw 'roundrectangle 70,112 186,144 12,12' \
  -define icon:auto-resize=256,48,32,16 velmora-app-icon.ico
