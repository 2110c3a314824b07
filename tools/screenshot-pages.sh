#!/usr/bin/env bash
# Screenshots of the editor's three pages in a virtual X display: one per page before any audio
# has been processed (PAGE-before-audio.png: empty meters, "-Inf" read-outs), then two per page
# a second apart while the demo programme plays through the processor (PAGE-1.png, PAGE-2.png),
# for PAGE processing, loudness and codec. Fails when the meters of the processing or loudness
# page did not move between their two shots.
#   tools/screenshot-pages.sh [build dir] [output dir]
# Exit status 77 when xvfb-run is missing.
set -euo pipefail
build="${1:-build}"
out="${2:-$build/page-shots}"
command -v xvfb-run > /dev/null || { echo "screenshot-pages: xvfb-run not found (tools/install-deps.sh)"; exit 77; }
[ -x "$build/tavrinq7s-page-shots" ] || cmake --build "$build" -j2 --target tavrinq7s-page-shots
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tavrinq7s-page-shots" "$out"
ls -1 "$out"/*.png
