#!/usr/bin/env bash
# Builds and runs every test, in three builds:
#   build-asan  the model and processor tests (with the fuzz corpus replay), and the renderer's
#               stream, media, delivery, batch, bounded-input and decode-verdict tests and its
#               command-line checks, under AddressSanitizer and UndefinedBehaviorSanitizer
#   build-tsan  the renderer's threaded tests under ThreadSanitizer: file delivery through the
#               worker threads (several renders and passes), a batch with --jobs 2, a stream with
#               a live meter log, and stop signals during a file render and a stream
#   build       the release build of everything, with all tests (model, processor, host, cli, and
#               cluster: a job array on a one-node Slurm cluster, which needs root)
# The sanitizer tests run first; the release tests run when they pass, so the output ends with
# the summary of the run that decides the result.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=address,undefined
cmake --build build-asan --target tavrin_model_tests tavrin_processor_tests tavrin_fuzz_corpus_tests \
    tavrin_render_tests tavrinq7s-render
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=thread
cmake --build build-tsan --target tavrin_render_tests tavrinq7s-render
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir build-asan -L 'model|processor' --output-on-failure
# Left to the release build: the memory tests (Memory.*, among them the hour-long stream) and the
# slow reader's resident-size check, since a sanitizer's shadow memory and quarantine are what
# they would measure.
ctest --test-dir build-asan -L cli -R 'Stream|Media|Delivery|Manifest|BoundedInput|DecodeVerdicts|StopSignal|renderer_cli' \
    -E 'Memory\.|StreamFaults\.SlowReader' --output-on-failure
ctest --test-dir build-tsan -L cli -R 'Delivery\.Unmeasurable|ManifestBatch\.(Rows|SkipDone)|StreamMode\.MeterLog|StopSignal' \
    --output-on-failure
ctest --test-dir build --output-on-failure
