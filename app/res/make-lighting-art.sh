#!/usr/bin/env bash
# Draws the lighting view's pictures (ImageMagick): its backgrounds, icons and
# colour wheel, and one effect animation per model group, zone and effect
# ("light_effects/<group>_<zone>_<effect>.gif"). The animations are white on
# black: the view tints them with the keyframe's colour through their red
# component and drops the black. Run it after changing one, and commit the
# results beside it.
set -euo pipefail
cd "$(dirname "$0")"
A='#F2285B'; B='#13131B'; W='#FFFFFF'
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Backgrounds of the section with the lighting on and off, and the switch-off animation.
convert -size 760x430 xc:"$B" -fill none -stroke "${A}40" -strokewidth 2 -draw 'circle 620,250 620,120' \
  -stroke "${A}20" -strokewidth 8 -draw 'circle 620,250 620,140' menu-selection-lighting-on.png
convert -size 760x430 xc:"$B" -fill none -stroke '#FFFFFF18' -strokewidth 2 -draw 'circle 620,250 620,120' \
  menu-selection-lighting-off.png
frames=""
for i in 0 1 2 3 4 5 6 7 8 9; do
  alpha=$(printf '%02X' $((255 - i * 25)))
  convert -size 200x200 xc:none -fill none -stroke "${A}${alpha}" -strokewidth $((12 - i)) \
    -draw 'circle 100,100 100,30' "$tmp/off-$i.png"
  frames="$frames $tmp/off-$i.png"
done
convert -dispose previous -delay 10 $frames -loop 1 lighting-Off_transition.gif

# The zone row's bracket and hover corners, the editor's icons and the colour wheel.
convert -size 8x44 xc:none -stroke "$W" -strokewidth 2 -draw 'line 1,1 7,1' -draw 'line 1,1 1,43' \
  -draw 'line 1,43 7,43' settings-group-bracket.png
convert -size 640x79 xc:none -stroke "$W" -strokewidth 1 -draw 'line 0,0 10,0' -draw 'line 0,0 0,10' \
  -draw 'line 639,0 629,0' -draw 'line 639,0 639,10' -draw 'line 0,78 10,78' -draw 'line 0,78 0,68' \
  -draw 'line 639,78 629,78' -draw 'line 639,78 639,68' settings-group-corners.png
convert -size 16x16 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'polyline 2,5 8,11 14,5' \
  -draw 'line 2,14 14,14' ICON_ARROW-DOWN-LINE.png
convert -size 16x16 xc:none -stroke "$W" -strokewidth 1.5 -fill none -draw 'line 2,3 14,3' \
  -draw 'rectangle 4,4 12,15' -draw 'line 6,1 10,1' -draw 'line 7,7 7,12' -draw 'line 9,7 9,12' ICON_DELETE.png
convert -size 16x16 xc:none -stroke "$W" -strokewidth 1.5 -draw 'line 1,8 15,8' \
  -draw 'polyline 4,5 1,8 4,11' -draw 'polyline 12,5 15,8 12,11' ICON_DRAG.png
convert -size 100x100 xc:none -fill none -stroke '#FFFFFF80' -strokewidth 1 -draw 'circle 50,50 50,2' \
  colorpicker-borders.png
convert -size 94x94 xc: -colorspace HSB \
  -channel R -fx '(atan2(j-46.5,i-46.5)/pi+1)/2' \
  -channel G -fx 'min(1,hypot(i-46.5,j-46.5)/46)' \
  -channel B -fx '1' +channel -colorspace sRGB \
  -alpha set -channel A -fx 'hypot(i-46.5,j-46.5)<=46.5?1:0' +channel color_wheel.png

# Headset pictures behind the animations: the Evrin, and every other model.
convert -size 100x100 xc:none -fill '#2a2a36' -stroke '#4d4d4d' -draw 'roundrectangle 8,8 92,92 18,18' \
  lighting-headset-evrin.png
convert -size 100x100 xc:none -fill '#2a2a36' -stroke '#4d4d4d' -draw 'circle 50,50 50,6' lighting-headset.png

# Effect animations, 100 x 100, eight pictures each; both model groups get the
# same drawings.
mkdir -p light_effects
convert -size 100x100 xc:black -fill white -draw 'circle 50,50 50,36' "$tmp/logo.png"
convert -size 100x100 xc:black -fill none -stroke white -strokewidth 9 -draw 'circle 50,50 50,15' "$tmp/ring.png"
convert -size 100x100 xc:black -fill white -draw 'rectangle 42,2 58,12' "$tmp/notch.png"
glitch=(255 0 255 255 60 255 0 200)
for f in 0 1 2 3 4 5 6 7; do  # one grey picture per effect and step that scales the zone
  convert -size 100x100 xc:white "$tmp/solid-$f.png"
  g=$(( (f < 4 ? f : 8 - f) * 60 + 15 ))
  convert -size 100x100 "xc:rgb($g,$g,$g)" "$tmp/breathing-$f.png"
  convert -size 100x200 gradient:white-black -rotate 90 -roll +$((f * 25))+0 -crop 100x100+0+0 +repage \
    "$tmp/wave-$f.png"
  g=${glitch[$f]}
  convert -size 100x100 "xc:rgb($g,$g,$g)" "$tmp/glitch-$f.png"
  convert -size 100x100 xc:black -fill white -draw "path 'M 50,50 L 50,-30 L 130,-30 Z'" \
    -distort SRT "50,50 1 $((f * 45))" "$tmp/spincw-$f.png"
  convert -size 100x100 xc:black -fill white -draw "path 'M 50,50 L 50,-30 L 130,-30 Z'" \
    -distort SRT "50,50 1 $((360 - f * 45))" "$tmp/spinccw-$f.png"
  convert -size 100x100 xc:black -fill white -draw "rectangle 0,$((100 - (f + 1) * 12)) 100,100" "$tmp/rise-$f.png"
done
for zone in logo ring notch; do
  for effect in solid breathing wave glitch spincw spinccw rise; do
    args=()
    for f in 0 1 2 3 4 5 6 7; do
      args+=( "(" "$tmp/$zone.png" "$tmp/$effect-$f.png" -compose Multiply -composite ")" )
    done
    convert -delay 12 "${args[@]}" -loop 0 "light_effects/velmora_${zone}_${effect}.gif"
    cp "light_effects/velmora_${zone}_${effect}.gif" "light_effects/evrin_${zone}_${effect}.gif"
  done
done
