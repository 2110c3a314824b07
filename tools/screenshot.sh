#!/usr/bin/env bash
# Starts the Standalone application on a virtual X display and saves a PNG of its window.
# Usage: tools/screenshot.sh [standalone-binary] [output.png]
# Exit status 77 when xvfb-run, xwininfo or ImageMagick's import is missing.
set -euo pipefail

app=${1:-build/TavrinQ7s_artefacts/Release/Standalone/TavrinQ7s}
out=${2:-build/screenshots/editor.png}

for tool in xvfb-run xwininfo import; do
    command -v "$tool" > /dev/null || { echo "screenshot: $tool not found (tools/install-deps.sh)"; exit 77; }
done
[ -x "$app" ] || { echo "screenshot: $app not built"; exit 1; }

mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
app=$(cd "$(dirname "$app")" && pwd)/$(basename "$app")

# A fresh home: no saved window state, settings or presets from earlier runs.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
    app=$1 out=$2
    "$app" > /dev/null 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 100); do
        window=$(xwininfo -root -tree 2>/dev/null | awk "/\"TavrinQ7s\"/ { print \$1; exit }")
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then kill "$pid" 2>/dev/null; echo "screenshot: no window appeared"; exit 1; fi
    sleep 2  # let the first paint land
    xwininfo -id "$window" | awk "/Width:|Height:/ { print \"window \" \$1 \" \" \$2 }"
    import -window "$window" "$out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' _ "$app" "$out"

echo "screenshot: $out"
