#!/usr/bin/env bash
# pin_open.sh [STUDIO] [RUNS]
#
# Pin open time: from the start of `lumetra-studio --pin-file` with a 1920×1080 PNG to the first
# exact-size frame, read from the pin window's Brivanta.Pin.PreparedUnixMs property (two
# CARDINAL/32 words, low word first). Prints p50 and p95 in milliseconds, RUNS times into a data
# folder of its own each (the first pin ever: the workspace database is created), then RUNS times
# into a copy of a workspace that already holds a pin (the everyday case). Runs on a private
# display (scripts/with-display) so no desktop is disturbed:
#   scripts/with-display bench/pin_open.sh build/release/lumetra-studio 30
set -euo pipefail

studio=${1:-build/release/lumetra-studio}
runs=${2:-30}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-pin-open-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$(dirname "${BASH_SOURCE[0]}")/make_png.py" 1920 1080 "$work/big.png"

# One pin opened into the data folder $1: its time in ms on standard output, nothing if it never
# showed.
open_one() {
    local start pid prepared="" words low high
    start=$(date +%s%3N)
    BRIVANTA_DATA_DIR="$1" "$studio" --pin-file "$work/big.png" --at 0,0 &
    pid=$!
    for ((t = 0; t < 500; t++)); do
        [[ -n "$prepared" ]] && break
        for win in $(xdotool search --pid "$pid" 2>/dev/null); do
            words=$(xprop -id "$win" Brivanta.Pin.PreparedUnixMs 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\)$/\1 \2/p')
            if [[ -n "$words" ]]; then
                read -r low high <<<"$words"
                prepared=$((high * 4294967296 + low))
            fi
        done
        [[ -z "$prepared" ]] && sleep 0.01
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n "$prepared" ]] && echo $((prepared - start))
}

report() {
    sort -n | awk -v what="$1" '{ v[NR] = $1 } END {
        if (NR == 0) { print "no pin presented"; exit 1 }
        p50 = v[int((NR - 1) * 0.50) + 1]; p95 = v[int((NR - 1) * 0.95) + 1]
        printf "pin open, 1920x1080 PNG, %s: %d runs, p50 %d ms, p95 %d ms\n", what, NR, p50, p95 }'
}

for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    mkdir -p "$work/data"
    open_one "$work/data"
done | report "new workspace"

# The workspace the last run left, with its one pin, copied afresh for each run.
mv "$work/data" "$work/kept"
for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    cp -a "$work/kept" "$work/data"
    open_one "$work/data"
done | report "existing workspace"
