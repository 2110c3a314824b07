#!/usr/bin/env bash
# Offline speed of the renderer, side by side with ffmpeg's loudness normaliser on the same file,
# and how render time grows with file length.
#
#   bench/render_vs_ffmpeg.sh [BUILD_DIR] [compare|single|batch|scaling|all]
#
# compare: one 10-minute 48 kHz stereo 24-bit file delivered to -16 LUFS / -1 dBTP by
#          tavrinq7s-render (default delivery) and by ffmpeg's loudnorm the documented two-pass
#          way (a measuring pass, then linear=true with the measured values); prints both times,
#          the passes we took and the ratio.
# single:  the same file with --single-pass; with BASELINE=path/to/an/older/tavrinq7s-render the
#          older binary runs beside it and the ratio is printed.
# batch:   four 2.5-minute files, -o with --jobs 1 and with --jobs 2; ratio and a byte comparison.
# scaling: renders 1, 10 and 60 minutes (single pass) and prints the time per minute of audio.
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

# ffmpeg loudnorm, two passes: measure, then normalise linearly with the measured values.
ffmpeg_two_pass() { # input output
    local stats measured
    stats=$(ffmpeg -hide_banner -nostats -i "$1" -af loudnorm=I=-16:TP=-1:LRA=20:print_format=json -f null - 2>&1 \
            | sed -n '/^{/,/^}/p')
    measured=$(python3 -c 'import json,sys; d=json.loads(sys.stdin.read())
print("measured_I=%s:measured_TP=%s:measured_LRA=%s:measured_thresh=%s:offset=%s" % (d["input_i"], d["input_tp"], d["input_lra"], d["input_thresh"], d["target_offset"]))' <<<"$stats")
    ffmpeg -hide_banner -loglevel error -y -i "$1" -af "loudnorm=I=-16:TP=-1:LRA=20:$measured:linear=true" -ar 48000 -c:a pcm_s24le "$2"
}

compare() {
    local input out_tavrin out_ffmpeg t_tavrin t_ffmpeg passes
    input=$(make_input 10)
    out_tavrin="$WORK/out-tavrin.wav"
    out_ffmpeg="$WORK/out-ffmpeg.wav"
    t_tavrin=$(seconds_of "$RENDER" --report "$WORK/delivery.json" "$input" "$out_tavrin")
    t_ffmpeg=$(seconds_of ffmpeg_two_pass "$input" "$out_ffmpeg")
    passes=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1]))["delivery"]; print(len(d["passes"]), "met" if d["met"] else d["reason"])' "$WORK/delivery.json")
    printf 'delivery on 10 min, 48 kHz stereo, -16 LUFS / -1 dBTP:\n'
    printf '  tavrinq7s-render          %7.2f s  (%6.1fx real time, %s passes)\n' "$t_tavrin" "$(echo "600 / $t_tavrin" | bc -l)" "$passes"
    printf '  ffmpeg loudnorm, 2 passes %7.2f s  (%6.1fx real time)\n' "$t_ffmpeg" "$(echo "600 / $t_ffmpeg" | bc -l)"
    printf '  ratio ffmpeg / tavrin     %7.2f    (goal: at least 1)\n' "$(echo "$t_ffmpeg / $t_tavrin" | bc -l)"
}

single() {
    local input t_new t_old
    input=$(make_input 10)
    t_new=$(seconds_of "$RENDER" --single-pass "$input" "$WORK/out-single.wav")
    printf 'single pass on 10 min, 48 kHz stereo:\n'
    printf '  tavrinq7s-render          %7.2f s  (%6.1fx real time)\n' "$t_new" "$(echo "600 / $t_new" | bc -l)"
    if [ -n "${BASELINE:-}" ]; then
        t_old=$(seconds_of "$BASELINE" "$input" "$WORK/out-baseline.wav")
        printf '  baseline %-16s %7.2f s  (%6.1fx real time)\n' "" "$t_old" "$(echo "600 / $t_old" | bc -l)"
        printf '  ratio baseline / new      %7.2f    (goal: at least 3)\n' "$(echo "$t_old / $t_new" | bc -l)"
    fi
}

batch() {
    local long i t1 t2 differ=0
    long=$(make_input 10)
    mkdir -p "$WORK/batch-in" "$WORK/batch-1" "$WORK/batch-2"
    for i in 1 2 3 4; do
        [ -f "$WORK/batch-in/part$i.wav" ] || ffmpeg -hide_banner -loglevel error -y -ss $(( (i - 1) * 150 )) -t 150 -i "$long" -c:a pcm_s24le "$WORK/batch-in/part$i.wav"
    done
    t1=$(seconds_of "$RENDER" --jobs 1 -o "$WORK/batch-1" "$WORK"/batch-in/part*.wav)
    t2=$(seconds_of "$RENDER" --jobs 2 -o "$WORK/batch-2" "$WORK"/batch-in/part*.wav)
    for i in 1 2 3 4; do cmp -s "$WORK/batch-1/part$i.wav" "$WORK/batch-2/part$i.wav" || differ=1; done
    printf 'batch of 4 x 2.5 min (delivery):\n'
    printf '  --jobs 1                  %7.2f s\n' "$t1"
    printf '  --jobs 2                  %7.2f s\n' "$t2"
    printf '  ratio                     %7.2f    (goal: at least 1.7 on two cores); outputs %s\n' \
        "$(echo "$t1 / $t2" | bc -l)" "$([ $differ = 0 ] && echo identical || echo DIFFER)"
}

scaling() {
    printf 'scaling (48 kHz stereo):\n'
    local minutes input t
    for minutes in 1 10 60; do
        input=$(make_input "$minutes")
        t=$(seconds_of "$RENDER" --single-pass "$input" "$WORK/out-scaling.wav")
        printf '  %3d min  %8.2f s  %6.1fx real time  %6.3f s per minute of audio\n' "$minutes" "$t" \
            "$(echo "$minutes * 60 / $t" | bc -l)" "$(echo "$t / $minutes" | bc -l)"
    done
    rm -f "$WORK/out-scaling.wav"
}

case "$MODE" in
    compare) compare ;;
    single) single ;;
    batch) batch ;;
    scaling) scaling ;;
    all) compare; single; batch; scaling ;;
    *) echo "usage: $0 [BUILD_DIR] [compare|single|batch|scaling|all]" >&2; exit 2 ;;
esac
