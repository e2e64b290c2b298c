#!/usr/bin/env bash
# Draws the preset selector's button pictures (ImageMagick), 30 x 30: a dark
# glyph for the light preset selectors, a light one ("-inverted") for the
# profile selector. Run it after changing one and commit the results beside it.
set -euo pipefail
cd "$(dirname "$0")"
draw() {  # name, colour, ImageMagick draw arguments...
  local name=$1 colour=$2
  shift 2
  convert -size 30x30 xc:none -stroke "$colour" -strokewidth 2 -fill none "$@" "$name"
}
for scheme in light inverted; do
  if [ $scheme = light ]; then c='#101418'; s=''; else c='#e8eef2'; s='-inverted'; fi
  draw "ic-close$s.png" "$c" -draw 'line 10,10 20,20' -draw 'line 20,10 10,20'
  draw "ic-duplicate$s.png" "$c" -draw 'rectangle 8,11 18,21' -draw 'polyline 12,11 12,7 22,7 22,17 18,17'
  draw "ic-save$s.png" "$c" -draw 'rectangle 8,8 22,22' -draw 'rectangle 11,8 19,13' -draw 'line 11,18 19,18'
  draw "ic-edit$s.png" "$c" -draw 'polyline 9,21 9,17 19,7 23,11 13,21 9,21' -draw 'line 17,9 21,13'
  draw "ic-done$s.png" "$c" -draw 'polyline 8,15 13,20 22,10'
  convert -size 30x30 xc:none -fill "${c}40" -draw 'rectangle 0,0 29,29' "hovered-icon$s.png"
done
draw ic-revert-2.png '#101418' -draw 'arc 8,8 22,22 200,520' -draw 'polyline 7,9 8,15 14,13'
draw ic-trash-inverted.png '#e8eef2' -draw 'rectangle 10,11 20,22' -draw 'line 8,9 22,9' -draw 'line 13,7 17,7'
convert -size 12x8 xc:none -fill '#e8eef2' -draw 'polygon 0,0 12,0 6,7' dropdown-arrow.png
convert -size 12x8 xc:none -fill '#e8eef2' -draw 'polygon 0,7 12,7 6,0' dropdown-arrow-opened.png
