#!/usr/bin/env bash
# Delivery against one pass, on programme of several kinds.
#
#   bench/delivery_passes.sh [BUILD_DIR] [ratio|cases] [SECONDS]
#
# ratio: for speech, mono speech, music, speech over music, piano and dynamic programme at -23, -16
#        and -14 LUFS (-1 dBTP), the delivery's wall time over the same file's --single-pass time,
#        the two run back to back (median of ROUNDS=3 rounds each); prints the ratio per case,
#        per programme and the median and worst over all cases.
# cases: the five programmes speech, mono speech, speech over music, music and dynamic at -23,
#        -16 and -10 LUFS with ceilings of -1 and -2 dBTP: exit status, passes, wall time and the
#        written file measured again by ffmpeg's ebur128 filter (integrated and true peak).
# Programme is made once (espeak-ng, sox and ffmpeg) in BUILD_DIR/bench-delivery, SECONDS long
# (default 60). The machine's load is printed before and after: take ratios, not times, across runs.
set -euo pipefail

BUILD_DIR=${1:-build}
MODE=${2:-ratio}
SECONDS_LONG=${3:-60}
ROUNDS=${ROUNDS:-3}
RENDER="$BUILD_DIR/tavrinq7s-render"
WORK="$BUILD_DIR/bench-delivery/${SECONDS_LONG}s"
[ -x "$RENDER" ] || { echo "no renderer at $RENDER: build the tavrinq7s-render target first" >&2; exit 1; }
for tool in ffmpeg sox espeak-ng python3 bc; do
    command -v $tool >/dev/null || { echo "$tool not found" >&2; exit 1; }
done
mkdir -p "$WORK"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

integrated_of() { # file -> integrated loudness by ffmpeg's ebur128
    ffmpeg -hide_banner -nostats -i "$1" -af ebur128=peak=true -f null - 2>&1 | awk '/Integrated loudness:/ {f=1} f && /I:/ {print $2; exit}'
}

true_peak_of() { # file -> true peak by ffmpeg's ebur128 (4x oversampled)
    ffmpeg -hide_banner -nostats -i "$1" -af ebur128=peak=true -f null - 2>&1 | awk '/True peak:/ {f=1} f && /Peak:/ {print $2; exit}'
}

at_loudness() { # in out lufs: scaled to an integrated loudness, 24-bit
    local gain
    gain=$(echo "$3 - $(integrated_of "$1")" | bc -l)
    ff -i "$1" -af "volume=${gain}dB" -c:a pcm_s24le "$2"
}

make_speech() { # mono speech at 48 kHz, SECONDS_LONG long
    local raw="$WORK/speech-raw.wav" text
    text="Good evening. Here is the news for the region. The council met again today to discuss the new bridge,
and after four hours of debate the members agreed to put the question to the voters in the spring.
Weather next: a cold front brings rain tonight, clearing from the west by morning, with sunny spells."
    [ -f "$raw" ] || espeak-ng -s 150 -w "$raw" "$text"
    ff -stream_loop -1 -i "$raw" -t "$SECONDS_LONG" -ar 48000 -c:a pcm_s24le "$WORK/speech-mono-raw.wav"
}

make_music() { # dense stereo music: chords over noise beats, compressed and clipped at 0 dBFS
    sox -n -r 48000 -c 2 -b 24 "$WORK/music-raw.wav" synth "$SECONDS_LONG" \
        sine 110 sine 220 square 329.6 sine 440 sine 554.4 pinknoise \
        tremolo 2 60 compand 0.01,0.1 -60,-60,-30,-10,0,-3 0 gain -n 3 2>/dev/null
}

make_piano() { # plucked notes with long decays: wide dynamics, peaky
    local notes=(C4 E4 G4 C5 A3 F4 D4 B3) i=0 parts=()
    while [ $((i * 2)) -lt "$SECONDS_LONG" ]; do
        local note=${notes[$((i % ${#notes[@]}))]} part="$WORK/piano-$i.wav"
        [ -f "$part" ] || sox -n -r 48000 -c 2 -b 24 "$part" synth 2 pluck "$note" fade 0 2 1.8 2>/dev/null
        parts+=("$part")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$WORK/piano-raw.wav"
    rm -f "${parts[@]}"
}

make_programme() {
    [ -f "$WORK/dynamic.wav" ] && return
    make_speech
    make_music
    make_piano
    at_loudness "$WORK/speech-mono-raw.wav" "$WORK/speech_mono.wav" -20
    ff -i "$WORK/speech_mono.wav" -af "pan=stereo|c0=c0|c1=c0" -c:a pcm_s24le "$WORK/speech-stereo-raw.wav"
    at_loudness "$WORK/speech-stereo-raw.wav" "$WORK/speech.wav" -20
    at_loudness "$WORK/music-raw.wav" "$WORK/music.wav" -12
    at_loudness "$WORK/piano-raw.wav" "$WORK/piano.wav" -20
    ff -i "$WORK/speech.wav" -i "$WORK/music.wav" \
        -filter_complex "[1]volume=-14dB[m];[0][m]amix=inputs=2:normalize=0" -c:a pcm_s24le "$WORK/speech-music-raw.wav"
    at_loudness "$WORK/speech-music-raw.wav" "$WORK/speech_music.wav" -20
    # Quiet speech, loud music, 5 s of silence, speech: a quarter of the length each.
    local quarter=$((SECONDS_LONG / 4))
    ff -i "$WORK/speech.wav" -i "$WORK/music.wav" -filter_complex \
        "[0]atrim=0:$quarter,volume=-15dB[a];[1]atrim=0:$quarter,asetpts=PTS-STARTPTS[b];anullsrc=r=48000:cl=stereo,atrim=0:5[c];[0]atrim=$quarter:$((2 * quarter)),asetpts=PTS-STARTPTS[d];[a][b][c][d]concat=n=4:v=0:a=1" \
        -c:a pcm_s24le "$WORK/dynamic.wav"
    rm -f "$WORK"/*-raw.wav
}

seconds_of() { # command... -> elapsed wall seconds; the command's status in $WORK/status
    local t0 t1 status=0
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || status=$?
    t1=$(date +%s.%N)
    echo $status >"$WORK/status"
    echo "$t1 - $t0" | bc -l
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

passes_of() { python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["delivery"]["passes"]))' "$1"; }

load() { cut -d' ' -f1-3 /proc/loadavg; }

ratio() {
    local programme target i single delivered ratios=() all=()
    echo "delivery / --single-pass wall time, ${SECONDS_LONG} s files, -1 dBTP, median of $ROUNDS rounds; load $(load), $(nproc) cores"
    printf '  %-14s %7s %9s %9s %7s %7s\n' programme target single delivery passes ratio
    for programme in speech speech_mono music speech_music piano dynamic; do
        ratios=()
        for target in -23 -16 -14; do
            local singles=() deliveries=()
            for ((i = 0; i < ROUNDS; i++)); do
                singles+=("$(seconds_of "$RENDER" --quiet --single-pass "$WORK/$programme.wav" "$WORK/out.wav")")
                deliveries+=("$(seconds_of "$RENDER" --quiet --target "$target" --ceiling -1 --report "$WORK/report.json" \
                    "$WORK/$programme.wav" "$WORK/out.wav")")
            done
            single=$(printf '%s\n' "${singles[@]}" | median)
            delivered=$(printf '%s\n' "${deliveries[@]}" | median)
            local r
            r=$(echo "$delivered / $single" | bc -l)
            ratios+=("$r")
            all+=("$r")
            printf '  %-14s %7s %8.2fs %8.2fs %7s %7.2f\n' "$programme" "$target" "$single" "$delivered" \
                "$(passes_of "$WORK/report.json")" "$r"
        done
        printf '  %-14s median %.2f\n' "$programme" "$(printf '%s\n' "${ratios[@]}" | median)"
    done
    printf 'all cases: median %.2f, worst %.2f (goal: 1.5 and 2.2); load %s\n' "$(printf '%s\n' "${all[@]}" | median)" \
        "$(printf '%s\n' "${all[@]}" | sort -g | tail -1)" "$(load)"
}

cases() {
    local programme target ceiling t status
    echo "delivery cases, ${SECONDS_LONG} s files; load $(load), $(nproc) cores"
    echo "| programme | target | ceiling | exit | I (report) | TP (report) | I ffmpeg | TP ffmpeg | passes | wall s |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
    for programme in speech speech_mono speech_music music dynamic; do
        for target in -23 -16 -10; do
            for ceiling in -1 -2; do
                t=$(seconds_of "$RENDER" --quiet --target "$target" --ceiling "$ceiling" --report "$WORK/report.json" \
                    "$WORK/$programme.wav" "$WORK/out.wav")
                status=$(cat "$WORK/status")
                python3 - "$WORK/report.json" "$programme" "$target" "$ceiling" "$status" "$t" \
                    "$(integrated_of "$WORK/out.wav")" "$(true_peak_of "$WORK/out.wav")" <<'EOF'
import json, sys
path, programme, target, ceiling, status, t, i_ff, tp_ff = sys.argv[1:]
r = json.load(open(path))
d = r["delivery"]
print("| %s | %s | %s | %s | %.2f | %.2f | %s | %s | %d | %.2f |" % (programme, target, ceiling, status,
      r["output"]["integratedLufs"], r["output"]["truePeakDbtp"], i_ff, tp_ff, len(d["passes"]), float(t)))
EOF
            done
        done
    done
    echo "load $(load)"
}

make_programme
case "$MODE" in
    ratio) ratio ;;
    cases) cases ;;
    *) echo "usage: $0 [BUILD_DIR] [ratio|cases] [SECONDS]" >&2; exit 2 ;;
esac
