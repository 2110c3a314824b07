#!/usr/bin/env bash
# Runs the built LV2 bundle in a real host: jalv on a dummy JACK server, audio connected, for a
# few seconds. Checks the bundle's parameter list and that the host instantiates and runs it.
# Usage: jalv_check.sh <folder holding TavrinQ7s.lv2> <plugin URI>
set -uo pipefail
lv2_dir=$(cd "$1" && pwd)
uri=$2
ttl="$lv2_dir/TavrinQ7s.lv2/dsp.ttl"

if ! command -v jalv >/dev/null || ! command -v jackd >/dev/null; then
    echo "jalv or jackd not installed: skipped"
    exit 77
fi

fail() { echo "FAIL: $*"; exit 1; }

# The bundle publishes the sixteen parameters by ID, in table order, with range and default.
expected=(
    "Drive|25|0|35" "Freeze Gate Threshold|-55|-60|0" "Density|50|0|100" "Detail|33|0|100"
    "Lows|0|-6|6" "Highs|0|-6|6" "Tavrin Bass|0|0|1" "Gate to Zero|1|0|1"
    "LUFS Target|-16|-25|-10" "LUFS Drive|0|-5|5" "AES Loudness Mode|0|0|1" "60 second Window|0|0|1"
    "True Peak dBFS|-1|-3|0" "Master Out|0|-20|0" "CODEC|0|0|3" "Mono Bass|0|0|1"
)
mapfile -t found < <(awk '
    /a lv2:Parameter/ { inparam = 1 }
    inparam && /rdfs:label/ { match($0, /"[^"]*"/); label = substr($0, RSTART + 1, RLENGTH - 2) }
    inparam && /lv2:default/ { def = $2 }
    inparam && /lv2:minimum/ { min = $2 }
    inparam && /lv2:maximum/ { max = $2; print label "|" def "|" min "|" max; inparam = 0 }
' "$ttl")
[ "${#found[@]}" -eq 16 ] || fail "expected 16 parameters in $ttl, found ${#found[@]}"
for i in "${!expected[@]}"; do
    [ "${found[$i]}" = "${expected[$i]}" ] || fail "parameter $i: expected '${expected[$i]}', found '${found[$i]}'"
done
grep -q "lv2:designation lv2:latency" "$ttl" || fail "no latency port in $ttl"
echo "bundle lists the 16 parameters in order with ranges and defaults, and a latency port"

server="tavrin-check-$$"
export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER=$server
work=$(mktemp -d)
trap 'exec 7>&- 2>/dev/null; kill $jalv_pid $jack_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

jackd -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || fail "dummy JACK server did not start: $(cat "$work/jackd.log")"

mkfifo "$work/in"
LV2_PATH="$lv2_dir" jalv -n tavrin "$uri" <"$work/in" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 7>"$work/in"
for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -q "tavrin:audio_out_2" && break; sleep 0.1; done
jack_lsp | grep -q "tavrin:audio_in_1" || fail "jalv did not instantiate the plug-in: $(cat "$work/jalv.log")"

jack_connect system:capture_1 tavrin:audio_in_1 && jack_connect system:capture_2 tavrin:audio_in_2 \
    && jack_connect tavrin:audio_out_1 system:playback_1 && jack_connect tavrin:audio_out_2 system:playback_2 \
    || fail "could not connect the plug-in's audio ports"
sleep 3
# JACK sees the plug-in's reported latency (the model's path delay) on top of the playback latency.
playback_latency() { jack_lsp -l "$1" | awk '/playback latency/ { print $6; exit }'; }
expected_latency=1378
reported=$(( $(playback_latency tavrin:audio_out_1) - $(playback_latency system:playback_1) ))
[ "$reported" -eq "$expected_latency" ] || fail "plug-in latency seen by JACK is $reported, expected $expected_latency"
echo "controls" >&7
sleep 0.5
kill -0 $jalv_pid 2>/dev/null || fail "jalv stopped while running audio: $(cat "$work/jalv.log")"
exec 7>&-
for _ in $(seq 30); do kill -0 $jalv_pid 2>/dev/null || break; sleep 0.1; done
kill -INT $jalv_pid 2>/dev/null
wait $jalv_pid 2>/dev/null
for id in Drive CODEC Mono_20Bass; do
    grep -q "_${id} = " "$work/jalv.log" || fail "jalv does not list parameter $id"
done
echo "jalv instantiated the plug-in, saw its latency of $expected_latency samples and ran audio through it for 3 s"
exit 0
