#!/usr/bin/env bash
# Builds the fuzzers (clang, AddressSanitizer + UndefinedBehaviorSanitizer + libFuzzer) in
# build-fuzz and runs each for a bounded time, starting from its regression corpus.
#
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]      default 300 s, all targets
#
# New inputs found while fuzzing go to build-fuzz/corpus/<target> (not committed). A crash, leak,
# hang (over 20 s), memory blow-up (over 2 GB) or broken invariant stops that target with a
# report and leaves the input in build-fuzz/findings/<target>: fix the fault, then copy the input
# into fuzz/corpus/<target>/ so that the regular tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(session_state preset_file render_arguments render_input stream_input media_input decode_verdicts)

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
presets=$(mktemp -d)
# The targets keep their files in tavrin-fuzz-$USER in the temporary folder; a target stopped by
# a finding or by its time limit may leave them behind.
trap 'rm -rf "$presets" "/tmp/tavrin-fuzz-${USER:-user}" "/var/tmp/tavrin-fuzz-${USER:-user}"' EXIT
export TAVRINQ7S_PRESET_DIR="$presets"

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    findings="$build/findings/$t"
    mkdir -p "$corpus" "$findings"
    echo "== $t: ${seconds} s"
    if ! "$build/fuzz/fuzz_$t" "$corpus" "fuzz/corpus/$t" \
            -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=16384 \
            -artifact_prefix="$findings/" -print_final_stats=1 2>"$build/fuzz_$t.log"; then
        status=1
        echo "   FAILED: see $build/fuzz_$t.log and $findings/"
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^Done " "$build/fuzz_$t.log" | sed 's/^/   /' || true
done
exit $status
