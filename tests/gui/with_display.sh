#!/usr/bin/env bash
# Runs a command on a throw-away virtual X display; exit status 77 when xvfb-run is missing.
set -euo pipefail
command -v xvfb-run > /dev/null || exit 77
exec xvfb-run -a -s "-screen 0 1400x1000x24" "$@"
