#!/usr/bin/env bash
# resident_hotkey.sh [RUNS] [IDLE_SECONDS]
#
# On a private 1920×1080 display with openbox and a tray host (trayer): the memory and wake-ups of
# the idle resident and of its waiting standby worker over IDLE_SECONDS (default 60), then RUNS (default 50) Ctrl+1 presses through the
# resident and its warm standby worker to the first visible surface (see resident_hotkey_probe.cpp).
# Needs the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-50}
idle=${2:-60}
build="$root/build/release"
[[ -x "$build/lumetra" && -x "$build/lumetra-studio" && -x "$build/bench/lumetra_resident_hotkey_bench" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
exec "$root/scripts/with-display" bash -c '
    trayer --edge bottom --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
    for _ in $(seq 1 100); do xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && break; sleep 0.05; done
    sleep 0.3
    "$0" "$1" "$2" "$3"
' "$build/bench/lumetra_resident_hotkey_bench" "$build/lumetra" "$runs" "$idle"
