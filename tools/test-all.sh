#!/usr/bin/env bash
# Builds and runs every test, in three builds:
#   build-asan  the model and processor tests (with the fuzz corpus replay), and the renderer's
#               stream, media, delivery, batch, bounded-input and decode-verdict tests and the
#               command line's own cases (help, listings, refusals, presets and session state),
#               under AddressSanitizer and UndefinedBehaviorSanitizer
#   build-tsan  the renderer's threaded tests under ThreadSanitizer: file delivery through the
#               worker threads (several renders and passes), a batch with --jobs 2, a stream with
#               a live meter log, and stop signals during a file render and a stream
#   build       the release build of everything, with all tests (model, processor, host, cli with
#               the command line end to end, and cluster: a job array on a one-node Slurm
#               cluster, which needs root)
# Each build makes only what its tests need. Tests run as many at a time as the machine has cores
# (TAVRIN_TEST_JOBS overrides); the ones that measure time or memory run alone. The sanitizer
# tests run first; the release tests run when they pass, so the output ends with the summary of
# the run that decides the result, followed by each step's time. ccache is used when installed.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TAVRIN_TEST_JOBS:-$(nproc)}
step_times=()
step() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    step_times+=("$(printf '%6d s  %s' $((SECONDS - start)) "$name")")
}
report_times() {
    echo "Step times:"
    printf '%s\n' "${step_times[@]}"
    printf '%6d s  in all\n' "$SECONDS"
}
trap report_times EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

step "build-asan: build" eval 'build build-asan -DTAVRIN_SANITIZE=address,undefined &&
    cmake --build build-asan --target tavrin_model_tests tavrin_processor_tests tavrin_fuzz_corpus_tests \
        tavrin_render_tests tavrinq7s-render'
step "build-asan: model and processor tests" \
    ctest --test-dir build-asan -j "$jobs" -L 'model|processor' --output-on-failure
# Left to the release build: the memory tests (Memory.*, among them the hour-long stream) and the
# slow reader's resident-size check, since a sanitizer's shadow memory and quarantine are what
# they would measure.
step "build-asan: renderer tests" \
    ctest --test-dir build-asan -j "$jobs" -L cli \
        -R 'Stream|Media|Delivery|Manifest|BoundedInput|DecodeVerdicts|StopSignal|renderer_cli' \
        -E 'Memory\.|StreamFaults\.SlowReader' --output-on-failure

step "build-tsan: build" eval 'build build-tsan -DTAVRIN_SANITIZE=thread &&
    cmake --build build-tsan --target tavrin_render_tests tavrinq7s-render'
step "build-tsan: threaded renderer tests" \
    ctest --test-dir build-tsan -j "$jobs" -L cli \
        -R 'Delivery\.Unmeasurable|ManifestBatch\.(Rows|SkipDone)|StreamMode\.MeterLog|StopSignal' \
        --output-on-failure

step "build: build" eval 'build build && cmake --build build'
step "build: all tests" ctest --test-dir build -j "$jobs" --output-on-failure
