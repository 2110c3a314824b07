#!/usr/bin/env bash
# Screenshots of the editor's three pages while the demo programme plays through the processor,
# two per page a second apart, in a virtual X display.
#   tools/screenshot-pages.sh [build dir] [output dir]
set -euo pipefail
build="${1:-build}"
out="${2:-$build/page-shots}"
cmake --build "$build" -j2 --target tavrinq7s-page-shots
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tavrinq7s-page-shots" "$out"
ls -1 "$out"/*.png
