#!/usr/bin/env bash
# Builds the release build's soak tool and runs it: an hour of varied programme (by default)
# with every parameter automated each block. Arguments go to the tool:
#   tools/soak.sh [--minutes M] [--block N] [--seed S]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target tavrinq7s-soak
exec build/tavrinq7s-soak "$@"
