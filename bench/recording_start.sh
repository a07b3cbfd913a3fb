#!/usr/bin/env bash
# recording_start.sh [RUNS] [DELAY]
#
# On a private 1920×1080 display showing a terminal that prints the time ten times a second,
# presses the recording window's record button RUNS times (default 10) with a start delay of
# DELAY seconds (default 3) and prints how long after the countdown's end the first frame was
# recorded (recording_start_probe.cpp), p50 / p95 / max. Needs the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
probe="$root/build/release/bench/lumetra_recording_start_bench"
[[ -x "$probe" ]] || { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
exec "$root/scripts/with-display" --audio bash -c '
    set -euo pipefail
    xterm -geometry 200x60+0+0 -e sh -c "while :; do date +%T.%N; sleep 0.1; done" &
    sleep 1.5
    "$1" "$2" "$3"
    kill %1 2>/dev/null || true
' _ "$probe" "${1:-10}" "${2:-3}"
