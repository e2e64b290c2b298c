#!/usr/bin/env bash
# Draws the program's pictures (ImageMagick); run it after changing one, and
# commit the results beside it.
set -euo pipefail
cd "$(dirname "$0")"
# The program's icon (window and tray): a headset in the views' colours, with
# strokes thick enough to stay a headset at 16 px in a tray.
convert -size 256x256 xc:none -fill '#13131B' -draw 'roundrectangle 8,8 247,247 48,48' \
  -fill none -stroke '#F2285B' -strokewidth 26 -draw 'arc 50,52 206,208 180,360' \
  -stroke none -fill '#F2285B' -draw 'roundrectangle 34,126 86,214 18,18' -draw 'roundrectangle 170,126 222,214 18,18' \
  -fill '#ffffff' -draw 'roundrectangle 56,142 70,198 6,6' -draw 'roundrectangle 186,142 200,198 6,6' \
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

# The views' pictures. One palette: accent #F2285B, background #13131B, white.
A='#F2285B'; B='#13131B'; W='#FFFFFF'
FONT=fonts/zuzedudavazivuz.otf
mkdir -p fonts selector channels_id "VIDEOS CALIBRATION/Calibration-E"
# The interface font: DejaVu Sans Condensed (free licence, Debian fonts-dejavu-extra)
# under the file name the views load; Qt reads the format from the content.
cp /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf "$FONT"

# Family logo and one logo per model, in full (window) and tray size.
convert -size 150x34 xc:none -font "$FONT" -pointsize 30 -fill "$W" -annotate +0+28 'VELMORA' \
  -fill "$A" -draw 'rectangle 0,31 150,33' logo-family.png
convert logo-family.png -resize 64x15 logo-family-tray.png
for m in arvo belk cindra dask evrin; do
  name=$(echo "$m" | tr a-z A-Z)
  convert -size 110x24 xc:none -font "$FONT" -pointsize 22 -fill "$A" -annotate +0+20 "$name" -trim +repage "logo-$m.png"
  convert "logo-$m.png" -resize x11 "logo-$m-tray.png"
done

# Window controls, 19 x 19: close, maximize, slim-down, minimize.
convert -size 19x19 xc:none -stroke "$W" -strokewidth 2 -draw 'line 4,4 15,15' -draw 'line 15,4 4,15' win-close.png
convert -size 19x19 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'rectangle 3,3 15,15' win-maximize.png
convert -size 19x19 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'rectangle 6,3 12,15' win-slimdown.png
convert -size 19x19 xc:none -stroke "$W" -strokewidth 2 -draw 'line 3,15 15,15' win-minimize.png

# Background grid tile and the error backgrounds of the full and compact windows.
convert -size 24x24 xc:none -fill '#FFFFFF18' -draw 'rectangle 0,0 0,23' -draw 'rectangle 0,0 23,0' grid-tile.png
# The tile as the windows draw it, in lines: its left column (with the corner
# where the two lines cross) and its top row without that corner.
convert grid-tile.png -crop 1x24+0+0 +repage grid-column.png
convert -size 24x1 xc:none -fill '#FFFFFF18' -draw 'rectangle 1,0 23,0' grid-row.png
for s in "1176x700 error-bg-full.png" "440x701 error-bg-compact.png"; do
  set -- $s
  convert -size "$1" radial-gradient:'#3a1020'-"$B" -fill '#F2285B22' \
    -draw 'polygon 0,0 260,0 0,260' "$2"
done

# Splash: the family name over the accent glow.
convert -size 700x350 radial-gradient:'#5a1730'-"$B" -font "$FONT" -pointsize 64 -fill "$W" -gravity center \
  -annotate +0-20 'VELMORA' -pointsize 16 -fill "$A" -annotate +0+40 'HEADSET SUITE' \
  -fill "$A" -draw 'rectangle 250,230 450,232' splash.png

# State icons, 24 x 24.
convert -size 24x24 xc:none -stroke "$W" -strokewidth 2 -fill none \
  -draw 'polyline 6,7 17,16 11,21 11,3 17,8 6,17' bt-on.png
convert bt-on.png -alpha set -channel A -evaluate multiply 0.35 +channel -stroke "$A" -strokewidth 2 \
  -draw 'line 3,21 21,3' bt-disconnected.png
convert bt-on.png -fill "$A" -stroke none -draw 'circle 20,20 20,23' bt-pairing.png
convert -size 24x24 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'arc 3,4 21,22 180,360' \
  -draw 'rectangle 3,13 7,20' -draw 'rectangle 17,13 21,20' headset-base.png
convert headset-base.png -alpha set -channel A -evaluate multiply 0.35 +channel anc-off.png
convert headset-base.png -fill "$A" -stroke none -draw 'circle 12,13 12,16' anc-anc.png
convert headset-base.png -stroke "$A" -strokewidth 2 -fill none -draw 'arc 8,10 16,18 200,340' anc-cv.png
rm headset-base.png
convert -size 18x18 xc:none -fill "$W" -draw 'polygon 2,6 6,6 11,2 11,16 6,12 2,12' \
  -stroke "$A" -strokewidth 2 -draw 'line 12,6 17,12' -draw 'line 17,6 12,12' mute.png
convert -size 24x14 xc:none -stroke "$W" -strokewidth 1 -fill none -draw 'rectangle 1,1 20,12' \
  -fill "$W" -draw 'rectangle 21,4 23,9' -stroke none -fill "$A" -draw 'rectangle 3,3 6,10' battery-low.png

# Small pictures of the controls and notices.
convert -size 12x12 xc:none -stroke "$W" -strokewidth 1.5 -fill none -draw 'polyline 5,2 2,2 2,10 10,10 10,7' \
  -draw 'line 5,7 11,1' -draw 'polyline 7,1 11,1 11,5' external-link.png
convert -size 64x64 xc:none -stroke "$A" -strokewidth 4 -fill none -draw 'polygon 32,4 61,58 3,58' \
  -fill "$W" -stroke none -draw 'rectangle 30,22 34,42' -draw 'circle 32,50 32,53' warning.png
convert -size 64x64 xc:none -stroke "$W" -strokewidth 3 -fill none -draw 'rectangle 6,40 58,56' \
  -stroke "$A" -draw 'line 14,40 26,12' -draw 'line 50,40 38,12' -draw 'line 20,26 44,26' under-construction.png
convert -size 10x10 xc:none -stroke "$W" -strokewidth 2 -draw 'line 0,1 9,1' -draw 'line 8,0 8,9' corner.png
convert -size 16x16 xc:none -stroke "$W" -strokewidth 2 -draw 'line 0,1 15,1' -draw 'line 14,0 14,15' corner-group.png
convert -size 160x2 gradient:"$W"-'#FFFFFF00' -rotate 90 -rotate -90 line.png
convert -size 160x1 xc:"$A" GUI-LINE1.png

# Surround view: the highlights behind the three buttons, brackets, DTS logo, size pictures.
for s in "3da 0" "3da-dts 1" "3da-off 2"; do
  set -- $s
  convert -size 200x30 gradient:"$A"-'#F2285B00' -rotate 270 -rotate 90 -flop "menu-selection-$1.png"
done
convert -size 240x12 xc:none -stroke "$W" -strokewidth 1 -fill none -draw 'polyline 0,11 0,0 239,0 239,11' upper-bracket.png
convert upper-bracket.png -flip lower-bracket.png
convert -size 120x48 xc:none -font "$FONT" -pointsize 40 -fill "$W" -annotate +2+38 'dts' \
  -fill "$A" -draw 'rectangle 80,10 116,14' -draw 'rectangle 80,22 116,26' -draw 'rectangle 80,34 116,38' dts-logo.png
convert -size 80x60 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'ellipse 40,30 20,24 0,360' \
  -stroke "$A" -draw 'line 14,30 66,30' -draw 'polyline 18,26 14,30 18,34' -draw 'polyline 62,26 66,30 62,34' head-diameter.png
convert -size 60x90 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'circle 26,12 26,20' \
  -draw 'line 26,20 26,58' -draw 'line 26,30 12,46' -draw 'line 26,30 40,46' -draw 'line 26,58 14,86' -draw 'line 26,58 38,86' \
  -stroke "$A" -draw 'line 52,2 52,88' -draw 'polyline 48,6 52,2 56,6' -draw 'polyline 48,84 52,88 56,84' body-height.png
convert -size 780x439 radial-gradient:'#2a0f1c'-'#13131B00' -stroke '#FFFFFF22' -fill none \
  -draw 'circle 390,219 390,40' -draw 'circle 390,219 390,120' menu-channels-id.png
convert -size 40x40 xc:none -stroke '#FFFFFF99' -strokewidth 2 -fill '#13131B' -draw 'circle 20,20 20,4' \
  -fill '#FFFFFF99' -stroke none -draw 'polygon 13,16 18,16 24,11 24,29 18,24 13,24' speaker_not_active.png
convert -size 40x40 xc:none -stroke "$A" -strokewidth 2 -fill '#13131B' -draw 'circle 20,20 20,4' \
  -fill "$W" -stroke none -draw 'polygon 13,16 18,16 24,11 24,29 18,24 13,24' speaker_active.png

# Microphone section backgrounds (muted and not muted).
convert -size 520x420 radial-gradient:'#3a1020'-'#13131B00' menu-selection-mic.png
convert -size 520x420 radial-gradient:'#20202c'-'#13131B00' menu-selection-mic-off.png

# Equalizer section backgrounds: a glow behind the bands with faint lines at
# the scale's steps; the Arvo's in its own tint.
eqlines="-draw 'line 40,100 519,100' -draw 'line 40,159 519,159' -draw 'line 40,218 519,218' -draw 'line 40,277 519,277' -draw 'line 40,336 519,336'"
eval convert -size 560x420 radial-gradient:"'#2a0f1c'"-"'#13131B00'" -stroke "'#FFFFFF14'" "$eqlines" -depth 8 menu-selection-equalizer.png
eval convert -size 560x420 radial-gradient:"'#18203a'"-"'#13131B00'" -stroke "'#FFFFFF14'" "$eqlines" -depth 8 menu-selection-VZ-Arvo.png

# Recenter window: bullseye tick marks, the ring that turns with the roll, the
# info mark and the recenter button.
ticks=""
for i in $(seq 0 15 345); do
  r=$(echo "$i*3.14159265/180" | bc -l)
  x1=$(printf '%.1f' "$(echo "150+140*c($r)" | bc -l)"); y1=$(printf '%.1f' "$(echo "150+140*s($r)" | bc -l)")
  x2=$(printf '%.1f' "$(echo "150+125*c($r)" | bc -l)"); y2=$(printf '%.1f' "$(echo "150+125*s($r)" | bc -l)")
  ticks="$ticks line $x1,$y1 $x2,$y2"
done
convert -size 300x300 xc:none -stroke "$W" -strokewidth 2 -draw "$ticks" recenter-bullseye-tickmarks.png
convert -size 300x300 xc:none -stroke "$A" -strokewidth 3 -fill none -draw 'arc 40,40 260,260 200,340' \
  -draw 'arc 40,40 260,260 20,160' -stroke "$W" -strokewidth 2 -draw 'circle 150,150 150,80' \
  -fill "$A" -stroke none -draw 'polygon 150,28 142,44 158,44' recenter-bullseye-rotating.png
convert -size 18x18 xc:none -fill "$B" -draw 'circle 9,9 9,1' -fill "$W" -draw 'rectangle 8,7 10,14' \
  -draw 'rectangle 8,3 10,5' recenter-info.png
convert -size 45x15 xc:none -stroke "$W" -strokewidth 1.5 -fill none -draw 'circle 22,7 22,2' \
  -draw 'line 10,7 15,7' -draw 'line 29,7 34,7' -fill "$W" -stroke none -draw 'circle 22,7 22,5.5' btn-recenter.png

# Animations (GIF): the glitching logo, the headset disconnected, the link
# unavailable, the loading mark, and the preview's head animations.
frames=""
for i in 0 1 2 3 4 5 6 7; do
  dx=$(( (i % 3 == 0) ? (i - 4) * 2 : 0 ))
  convert -size 380x120 xc:none -font "$FONT" -pointsize 72 -fill "#F2285B" -annotate +$((18 + dx))+92 'VELMORA' \
    -fill "#FFFFFF" -annotate +$((14 - dx))+90 'VELMORA' "glitch-$i.png"
  frames="$frames glitch-$i.png"
done
convert -dispose previous -delay 12 $frames -loop 0 glitch-logo.gif
rm -f glitch-*.png
for i in 0 1 2 3 4 5; do
  g=$(( i * 4 ))
  convert -size 200x120 xc:none -stroke "$W" -strokewidth 3 -fill none \
    -draw "polyline 20,60 $((90 - g)),60" -draw "polyline $((110 + g)),60 180,60" \
    -draw "rectangle $((74 - g)),48 $((90 - g)),72" -stroke "$A" -draw "rectangle $((110 + g)),48 $((126 + g)),72" "disc-$i.png"
done
convert -dispose previous -delay 15 disc-0.png disc-1.png disc-2.png disc-3.png disc-4.png disc-5.png \
  disc-4.png disc-3.png disc-2.png disc-1.png -loop 0 disconnected.gif
rm -f disc-*.png
for i in 0 1 2 3; do
  convert -size 200x120 xc:none -stroke "$W" -strokewidth 3 -fill none -draw 'arc 60,40 140,120 200,340' \
    -draw 'arc 76,58 124,106 200,340' -fill "$W" -stroke none -draw 'circle 100,92 100,86' \
    -stroke "$A" -strokewidth 4 -draw "line $((60 + i * 4)),$((30 + i * 4)) $((140 - i * 4)),$((110 - i * 4))" "link-$i.png"
done
convert -dispose previous -delay 25 link-0.png link-1.png link-2.png link-3.png link-2.png link-1.png -loop 0 unavailable-link.gif
rm -f link-*.png
for i in 0 1 2 3 4 5 6 7; do
  a=$(( i * 45 ))
  convert -size 24x24 xc:none -stroke '#FFFFFF44' -strokewidth 3 -fill none -draw 'circle 12,12 12,3' \
    -stroke "$W" -draw "arc 3,3 21,21 $a,$((a + 90))" "load-$i.png"
done
convert -dispose previous -delay 8 load-?.png -loop 0 loading.gif
rm -f load-*.png
head_frames() {  # $1 file, $2 ring colour, $3 ring count (0 = off)
  local f=""
  for i in 0 1 2 3 4 5; do
    local img="head-$i.png"
    local draw="circle 120,120 120,92"
    local rings=""
    for r in $(seq 1 "$3"); do rings="$rings circle 120,120 120,$((92 - r * 14 - i * 3))"; done
    convert -size 240x240 xc:none -stroke "$W" -strokewidth 2 -fill none -draw "$draw" \
      -draw 'ellipse 120,120 12,16 0,360' ${rings:+-stroke "$2" -strokewidth 1.5 -draw "$rings"} "$img"
    f="$f $img"
  done
  convert -dispose previous -delay 10 $f -loop 0 "$1"
  rm -f head-*.png
}
head_frames spatial-sound-full.gif "$A" 3
head_frames spatial-sound-head-only.gif '#FFFFFF66' 1
head_frames spatial-sound-off.gif "$W" 0

# Channel identification: one animation and one 48 kHz PCM sound per speaker.
# The voice says the channel's name and is panned to its side.
for c in "Center center 0.5" "Right right 1" "AuxRight right-surround 1" "Back_Right right-rear 0.8" \
         "Back_Left left-rear 0.2" "AuxLeft left-surround 0" "Left left 0"; do
  set -- $c
  words=$(echo "$2" | tr '-' ' ')
  espeak-ng -v en -s 150 -w voice.wav "$words"
  l=$(echo "1 - $3" | bc -l); r=$3
  sox voice.wav -r 48000 -b 16 -e signed-integer -c 2 "channels_id/ID_$1.wav" remix 1v"$l" 1v"$r" norm -3
  rm -f voice.wav
  f=""
  for i in 0 1 2 3 4 5; do
    convert -size 780x439 xc:none -stroke "$A" -strokewidth 2 -fill none \
      -draw "circle 390,219 390,$((200 - i * 30))" -stroke '#F2285B55' -draw "circle 390,219 390,$((215 - i * 30))" "ch-$i.png"
    f="$f ch-$i.png"
  done
  convert -dispose previous -delay 6 $f -loop 0 "channels_id/ID_$1.gif"
  rm -f ch-*.png
done

# Ear calibration: one animation per step, the analyser, done, and the last
# step's still. The steps differ by their picture alone (no lettering): A and D
# a plug going into / out of its socket, B and C the sound around the left /
# right side of the head, E around both.
for s in A B C D E; do
  f=""
  for i in 0 1 2 3; do
    case $s in
      A | D)
        if [ $s = A ]; then x=$((60 + i * 25)); else x=$((135 - i * 25)); fi
        draw=(-stroke "$W" -strokewidth 2 -fill none -draw 'circle 220,100 220,86' -draw 'line 234,100 290,100'
          -stroke "$A" -draw "line 10,100 $x,100" -draw "rectangle $x,92 $((x + 50)),108"
          -draw "line $((x + 50)),100 $((x + 65)),100")
        ;;
      *)
        box="$((90 - i * 10)),$((60 - i * 10)) $((210 + i * 10)),$((140 + i * 10))"
        draw=(-stroke "$W" -strokewidth 2 -fill none -draw 'ellipse 150,100 40,60 0,360' -stroke "$A")
        case $s in
          B) draw+=(-draw "arc $box 120,240") ;;
          C) draw+=(-draw "arc $box 300,420") ;;
          E) draw+=(-draw "arc $box 120,240" -draw "arc $box 300,420") ;;
        esac
        ;;
    esac
    convert -size 300x200 xc:none "${draw[@]}" "cal-$i.png"
    f="$f cal-$i.png"
  done
  convert -dispose previous -delay 20 $f -loop 0 "VIDEOS CALIBRATION/CAlibration-$s-low.gif"
  rm -f cal-*.png
done
f=""
for i in 0 1 2 3 4 5; do
  convert -size 300x200 xc:none -stroke "$A" -strokewidth 3 -fill none \
    -draw "polyline 20,$((100 + i * 5)) 80,$((60 - i * 3)) 140,$((140 - i * 4)) 200,$((70 + i * 6)) 280,100" "an-$i.png"
  f="$f an-$i.png"
done
convert -dispose previous -delay 12 $f -loop 0 "VIDEOS CALIBRATION/CAlibration-Analyzer.gif"
rm -f an-*.png
f=""
for i in 0 1 2 3 4 5; do
  convert -size 200x200 xc:none -stroke "$A" -strokewidth 4 -fill none -draw "circle 100,100 100,$((40 + i * 2))" \
    -stroke "$W" -strokewidth 6 -draw "polyline 70,100 92,122 $((92 + i * 7)),$((122 - i * 9))" "dn-$i.png"
  f="$f dn-$i.png"
done
convert -dispose previous -delay 10 $f -loop 1 "VIDEOS CALIBRATION/CAlibration-done.gif"
rm -f dn-*.png
convert -size 300x200 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'ellipse 150,100 40,60 0,360' \
  "VIDEOS CALIBRATION/Calibration-E/CAlibration-E_1000.png"

# The wireframe headset of the header scene.
python3 make-mesh.py > velmora-wireframe-3d-model.obj

# The firmware wizard's pictures, 64 x 64: the two-way arrows, the warning, the
# unplugged cable, the broken link and the 16 x 16 loader (eight frames).
convert -size 64x64 xc:none -stroke "$W" -strokewidth 4 -fill none -draw 'line 10,22 50,22' -draw 'line 14,42 54,42' \
  -fill "$W" -stroke none -draw 'polygon 48,12 60,22 48,32' -draw 'polygon 16,32 4,42 16,52' two-way-arrows.png
convert -size 64x64 xc:none -stroke "$A" -strokewidth 4 -fill none -draw 'polygon 32,4 61,58 3,58' \
  -fill "$W" -stroke none -draw 'rectangle 30,22 34,42' -draw 'circle 32,50 32,53' sw-update-warning.png
convert -size 64x64 xc:none -stroke "$W" -strokewidth 4 -fill none -draw 'line 4,40 24,40' -draw 'line 40,24 60,24' \
  -fill "$W" -stroke none -draw 'rectangle 22,32 30,48' -draw 'rectangle 34,16 42,32' \
  -stroke "$A" -strokewidth 3 -draw 'line 26,20 30,26' -draw 'line 38,38 34,44' DISCONNECTION-ICON_small.gif
convert -size 64x64 xc:none -stroke "$W" -strokewidth 4 -fill none -draw 'arc 8,16 56,64 200,340' \
  -draw 'arc 18,28 46,56 200,340' -fill "$W" -stroke none -draw 'circle 32,50 32,54' \
  -stroke "$A" -strokewidth 4 -draw 'line 10,58 54,10' UNAVAILABLE-ICON.gif
frames=()
for i in 0 1 2 3 4 5 6 7; do
  frames+=(\( -size 16x16 xc:none -stroke "$W" -strokewidth 2 -fill none -draw 'circle 8,8 8,2' \
    -stroke "$A" -draw "arc 2,2 14,14 $((i * 45)),$((i * 45 + 90))" \))
done
convert -delay 8 -dispose background "${frames[@]}" -loop 0 loader_anim.gif

# The lighting view's pictures and effect animations.
./make-lighting-art.sh
