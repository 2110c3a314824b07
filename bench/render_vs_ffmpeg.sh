#!/usr/bin/env bash
# Offline speed of the renderer, side by side with ffmpeg's loudness normaliser on the same file,
# and how render time grows with file length.
#
#   bench/render_vs_ffmpeg.sh [BUILD_DIR] [compare|scaling|all]
#
# compare: one 10-minute 48 kHz stereo 24-bit file, rendered by tavrinq7s-render and by
#          `ffmpeg -af loudnorm=I=-16:TP=-1`; prints both real-time factors and their ratio.
# scaling: renders 1, 10 and 60 minutes and prints the time per minute of audio.
# Test files are made once with ffmpeg (pink noise, a tone and a slow tremolo) in BUILD_DIR/bench-render.
set -euo pipefail

BUILD_DIR=${1:-build}
MODE=${2:-compare}
RENDER="$BUILD_DIR/tavrinq7s-render"
WORK="$BUILD_DIR/bench-render"
[ -x "$RENDER" ] || { echo "no renderer at $RENDER: build the tavrinq7s-render target first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg not found" >&2; exit 1; }
mkdir -p "$WORK"

make_input() { # minutes -> path
    local minutes=$1 file="$WORK/programme-${1}min.wav"
    if [ ! -f "$file" ]; then
        local seconds=$((minutes * 60))
        ffmpeg -hide_banner -loglevel error -y \
            -f lavfi -i "anoisesrc=r=48000:a=0.1:c=pink:d=$seconds:seed=7" \
            -f lavfi -i "sine=f=220:r=48000:d=$seconds" \
            -filter_complex "[0][1]amix=inputs=2,volume=2,aformat=channel_layouts=stereo,apulsator=hz=0.3" \
            -c:a pcm_s24le "$file"
    fi
    echo "$file"
}

seconds_of() { # command... -> elapsed wall seconds on stdout
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

compare() {
    local input out_tavrin out_ffmpeg t_tavrin t_ffmpeg
    input=$(make_input 10)
    out_tavrin="$WORK/out-tavrin.wav"
    out_ffmpeg="$WORK/out-ffmpeg.wav"
    t_tavrin=$(seconds_of "$RENDER" "$input" "$out_tavrin")
    t_ffmpeg=$(seconds_of ffmpeg -hide_banner -loglevel error -y -i "$input" -af loudnorm=I=-16:TP=-1 "$out_ffmpeg")
    printf 'compare on 10 min, 48 kHz stereo:\n'
    printf '  tavrinq7s-render          %7.2f s  (%6.1fx real time)\n' "$t_tavrin" "$(echo "600 / $t_tavrin" | bc -l)"
    printf '  ffmpeg loudnorm           %7.2f s  (%6.1fx real time)\n' "$t_ffmpeg" "$(echo "600 / $t_ffmpeg" | bc -l)"
    printf '  ratio ffmpeg / tavrin     %7.2f    (goal: at least 2)\n' "$(echo "$t_ffmpeg / $t_tavrin" | bc -l)"
}

scaling() {
    printf 'scaling (48 kHz stereo):\n'
    local minutes input t
    for minutes in 1 10 60; do
        input=$(make_input "$minutes")
        t=$(seconds_of "$RENDER" "$input" "$WORK/out-scaling.wav")
        printf '  %3d min  %8.2f s  %6.1fx real time  %6.3f s per minute of audio\n' "$minutes" "$t" \
            "$(echo "$minutes * 60 / $t" | bc -l)" "$(echo "$t / $minutes" | bc -l)"
    done
    rm -f "$WORK/out-scaling.wav"
}

case "$MODE" in
    compare) compare ;;
    scaling) scaling ;;
    all) compare; scaling ;;
    *) echo "usage: $0 [BUILD_DIR] [compare|scaling|all]" >&2; exit 2 ;;
esac
