#!/usr/bin/env bash
# Renders one 60-second 7.1 file at 48000 Hz with zp3d-render and with ffmpeg's
# sofalizer on the same KEMAR set, both on one thread, and prints the times of
# the whole processes and sofalizer's against ours with the head still and
# with it turning at 90 degrees a second, and the renderer's time per block
# (mean, p99, max); then its block times with the head turning and for a file
# that falls silent.
# Usage: [BENCH_CPU=N] bench/zp3d_render/run.sh [BUILD_DIR]   (default build/dev; an
# optimised build gives the figures that count)
set -euo pipefail
build=${1:-build/dev}
# The core both run on (BENCH_CPU, 0 by default): on a shared machine, one the others leave alone.
cpu=${BENCH_CPU:-0}
render=$build/tools/zp3d-render/zp3d-render
data=$build/data
sofa=/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa
for f in "$render" "$data/ZP3DSystem.bin" "$sofa"; do
  [ -e "$f" ] || { echo "missing $f (build first: cmake --preset dev && cmake --build --preset dev)" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed (scripts/install-deps)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
noise=""
for c in 0 1 2 3 4 5 6 7; do noise+="${noise:+|}0.2*(random($c)-0.5)"; done
ffmpeg -v error -f lavfi -i "aevalsrc=exprs=$noise:s=48000:d=60:c=7.1" -c:a pcm_f32le "$tmp/in71.wav"

# Measured FFT plans are prepared once per machine (FFTW wisdom, kept in the
# build folder) by a short render outside the timing, as an installation would.
wisdom=$build/zp3d-fft.wisdom
if [ ! -s "$wisdom" ]; then
  ffmpeg -v error -f lavfi -i "aevalsrc=exprs=$noise:s=48000:d=0.1:c=7.1" -c:a pcm_f32le "$tmp/short71.wav"
  taskset -c "$cpu" "$render" --fft-wisdom "$wisdom" --data "$data" "$tmp/short71.wav" "$tmp/short.wav"
fi

now() { date +%s.%N; }
t0=$(now)
taskset -c "$cpu" "$render" --stats --fft-wisdom "$wisdom" --data "$data" "$tmp/in71.wav" "$tmp/ours.wav" > "$tmp/stats.txt"
t1=$(now)
taskset -c "$cpu" ffmpeg -v error -threads 1 -filter_threads 1 -y -i "$tmp/in71.wav" \
  -af "channelmap=channel_layout=7.1,sofalizer=sofa=$sofa:type=freq" -c:a pcm_f32le "$tmp/sofa.wav"
t2=$(now)

# The same file while the head turns at 90 degrees a second (an orientation
# update per 10 ms block, so every loudspeaker gets a new HRIR pair, crossfaded,
# in every block), and a file that falls silent after its first second, whose
# filter states decay towards zero while it renders.
awk 'BEGIN { print "time,w,x,y,z"; for (b = 0; b <= 6000; b++) { h = 0.9 * b * 3.14159265358979 / 360; printf "%.2f,%.9f,0,0,%.9f\n", b * 0.01, cos(h), sin(h) } }' > "$tmp/turn.csv"
t3=$(now)
taskset -c "$cpu" "$render" --stats --fft-wisdom "$wisdom" --data "$data" --orientation "$tmp/turn.csv" \
  "$tmp/in71.wav" "$tmp/turning.wav" > "$tmp/turning.txt"
t4=$(now)
ffmpeg -v error -f lavfi -i "aevalsrc=exprs=$noise:s=48000:d=1:c=7.1" -f lavfi -i "anullsrc=r=48000:cl=7.1:d=59" \
  -filter_complex "[0][1]concat=n=2:v=0:a=1" -c:a pcm_f32le "$tmp/silence71.wav"
taskset -c "$cpu" "$render" --stats --fft-wisdom "$wisdom" --data "$data" "$tmp/silence71.wav" "$tmp/silent.wav" > "$tmp/silent.txt"

ours=$(echo "$t1 - $t0" | bc -l)
theirs=$(echo "$t2 - $t1" | bc -l)
turning=$(echo "$t4 - $t3" | bc -l)
echo "60 s of 7.1 at 48000 Hz, one thread each, whole processes"
printf "zp3d-render:         %7.3f s (real-time factor %.1f)\n" "$ours" "$(echo "60 / $ours" | bc -l)"
printf "zp3d-render turning: %7.3f s (real-time factor %.1f), the head at 90 degrees a second\n" "$turning" \
  "$(echo "60 / $turning" | bc -l)"
printf "ffmpeg sofalizer:    %7.3f s (real-time factor %.1f)\n" "$theirs" "$(echo "60 / $theirs" | bc -l)"
printf "sofalizer / ours:    %7.2f (head still), %.2f (head turning)\n" "$(echo "$theirs / $ours" | bc -l)" \
  "$(echo "$theirs / $turning" | bc -l)"
echo "zp3d-render per block:"
sed 's/^/  /' "$tmp/stats.txt"
# Ratios of the median block time: on a busy machine the mean carries the
# blocks that were preempted.
median() { sed -n 's/.*, median \([0-9.]*\) us.*/\1/p' "$1"; }
echo "zp3d-render per block, head turning at 90 degrees a second:"
sed 's/^/  /' "$tmp/turning.txt"
echo "zp3d-render per block, 1 s of noise then 59 s of silence:"
sed 's/^/  /' "$tmp/silent.txt"
printf "turning head / still head:      %5.2f (median block time)\n" "$(echo "$(median "$tmp/turning.txt") / $(median "$tmp/stats.txt")" | bc -l)"
printf "mostly silence / noise:         %5.2f (median block time)\n" "$(echo "$(median "$tmp/silent.txt") / $(median "$tmp/stats.txt")" | bc -l)"
