#!/usr/bin/env bash
# standby_start.sh [RUNS]
#
# Times capture requests to `lumetra-studio` on a private virtual display of 1920×1080 and of
# 3840×2160: cold starts and requests to a warm standby process (see standby_start_probe.cpp),
# RUNS of each (default 50), and reports the standby's memory and wake-ups while it waits. Needs
# the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-50}
build="$root/build/release"
[[ -x "$build/lumetra-studio" && -x "$build/bench/lumetra_standby_start_bench" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }

for size in 1920x1080 3840x2160; do
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 3>"$work/display" &
    xvfb=$!
    for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    echo "== $size"
    DISPLAY=":$(head -n1 "$work/display")" "$build/bench/lumetra_standby_start_bench" "$build/lumetra-studio" "$runs" || true
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
done
