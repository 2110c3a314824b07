#!/usr/bin/env bash
# Builds and runs every test, in two builds:
#   build-asan  the model and processor tests (with the fuzz corpus replay) under
#               AddressSanitizer and UndefinedBehaviorSanitizer
#   build       the release build of everything, with all tests (model, processor, host, cli)
# The sanitizer tests run first; the release tests run when they pass, so the output ends with
# the summary of the run that decides the result.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=address,undefined
cmake --build build-asan --target tavrin_model_tests tavrin_processor_tests tavrin_fuzz_corpus_tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ctest --test-dir build-asan -L 'model|processor' --output-on-failure
ctest --test-dir build --output-on-failure
